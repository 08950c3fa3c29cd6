// The gallery of skinslice-batch --gallery: text from archives (skin names, paths, error messages)
// must end up inert in the pages and the data, whatever bytes it holds; the files written are the
// repository's page files, the data agrees with report.jsonl, each converted skin gets its page,
// no skin folder takes the gallery's names, short writes leave whole lines and files, and an
// OUTDIR where the gallery cannot be written (or a file not closed) ends the batch with status 2
// naming the path. The data's chunks link one another only once they exist, a page reading them at
// any moment finds the details of every skin listed, and an earlier run's chunks are gone. Without
// --gallery nothing of it is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/batch_run.h"
#include "batch/gallery.h"
#include "batch/page_files.h"
#include "batch/web_text.h"
#include "support/batch/batch_fixtures.h"
#include "support/batch/zip_builder.h"
#include "support/scoped_sys_hooks.h"
#include "support/captured_standard_error.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_gallery_test {
namespace {

namespace fs = std::filesystem;
using batch::GalleryDetailsLine;
using batch::GalleryIndexLine;
using batch::HtmlText;
using batch::Outcome;
using batch::ScriptJson;
using batch::SkinPageHtml;
using batch::SkinRecord;
using batch::UrlSegment;
using batch::ValidUtf8;

const std::string kFffd = "\xEF\xBF\xBD";
const std::string kLineSeparator = "\xE2\x80\xA8";       // U+2028
const std::string kParagraphSeparator = "\xE2\x80\xA9";  // U+2029
const std::string kScriptName = "</script><img src=x onerror=alert(1)>";
// A message with everything that could end a string, a script or a line, and bytes that are not
// UTF-8.
const std::string kHostileMessage = "say \"hi\" \\ back" + kLineSeparator + "next" + kParagraphSeparator +
                                    "</script><!-- <script>alert(1)</script> & \xFF\xFE end\n";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// An independent reading of HTML text: the five references HtmlText may write, nothing else.
std::string DecodeHtml(const std::string& text) {
  const std::pair<std::string, std::string> references[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  std::string out;
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [reference, character] : references) {
      if (text.compare(at, reference.size(), reference) == 0) {
        out += character;
        at += reference.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

// The JSON object inside a data line "S({...});".
nlohmann::json DataLineObject(const std::string& line) {
  EXPECT_TRUE(line.starts_with("S(") && line.ends_with(");")) << line;
  return nlohmann::json::parse(line.substr(2, line.size() - 4));
}

// Text that is inert inside a script element and inside a string literal: no "<" at all (so no
// "</script" and no "<!--"), no ">" or "&", no raw line end of any kind.
::testing::AssertionResult InertInScript(const std::string& text) {
  for (const std::string& bad : {std::string("<"), std::string(">"), std::string("&"), std::string("\n"),
                                 std::string("\r"), kLineSeparator, kParagraphSeparator}) {
    if (text.find(bad) != std::string::npos) return ::testing::AssertionFailure() << "holds a raw \"" << bad << "\": " << text;
  }
  return ::testing::AssertionSuccess();
}

// ---- The escapes ---------------------------------------------------------------------------------

TEST(WebText, InvalidUtf8IsReplacedByteByByte) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "Base 2.91", "Base 2.91"},
      {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"line separators are valid", kLineSeparator, kLineSeparator},
      {"latin-1 byte", "caf\xE9", "caf" + kFffd},
      {"lone continuation", "a\x80z", "a" + kFffd + "z"},
      {"overlong slash", "\xC0\xAF", kFffd + kFffd},
      {"overlong three-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"cut short at the end", "ab\xE2\x82", "ab" + kFffd + kFffd},
      {"cut short by ASCII", "\xE2\x82z", kFffd + kFffd + "z"},
      {"never a lead byte", "\xFF\xFE", kFffd + kFffd},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.what;
}

TEST(WebText, HtmlTextLeavesNoMarkup) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {kScriptName, "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"a\"b'c&d", "a&quot;b&#39;c&amp;d"},
      {"&lt;", "&amp;lt;"},
      {"tab\tline\nnul\x01" + std::string(1, '\0') + "del\x7F", "tab\tline\nnul" + kFffd + kFffd + "del" + kFffd},
      {"caf\xE9", "caf" + kFffd},
  };
  for (const Case& c : cases) {
    const std::string html = HtmlText(c.in);
    EXPECT_EQ(html, c.out);
    for (const char markup : {'<', '>', '"', '\''}) EXPECT_EQ(html.find(markup), std::string::npos) << html;
  }
  // Decoded, the text is the input made UTF-8, when it holds no control characters.
  EXPECT_EQ(DecodeHtml(HtmlText(kScriptName + "'\"&")), kScriptName + "'\"&");
}

TEST(WebText, ScriptJsonIsInertAndMeansTheSame) {
  const std::string inputs[] = {kScriptName, kHostileMessage, "<!--", "a&b>c", kLineSeparator + kParagraphSeparator,
                                "plain"};
  for (const std::string& input : inputs) {
    const nlohmann::ordered_json value = {{"text", ValidUtf8(input)}, {"list", {ValidUtf8(input), 1}}};
    const std::string json = ScriptJson(value);
    EXPECT_TRUE(InertInScript(json));
    const nlohmann::json back = nlohmann::json::parse(json);
    EXPECT_EQ(back["text"], ValidUtf8(input));
    EXPECT_EQ(back["list"][0], ValidUtf8(input));
  }
  const std::pair<std::string, std::string> escapes[] = {
      {"</script>", R"("\u003c/script\u003e")"},
      {"a&amp;b", R"("a\u0026amp;b")"},
      {"<&>" + kLineSeparator + kParagraphSeparator, R"("\u003c\u0026\u003e\u2028\u2029")"},
  };
  for (const auto& [text, json] : escapes) EXPECT_EQ(ScriptJson(nlohmann::ordered_json(text)), json) << text;
}

TEST(WebText, UrlSegmentNamesTheBytes) {
  EXPECT_EQ(UrlSegment("Base-2.91_x~"), "Base-2.91_x~");
  EXPECT_EQ(UrlSegment("My Skin #1?"), "My%20Skin%20%231%3F");
  EXPECT_EQ(UrlSegment("100%/\\"), "100%25%2F%5C");
  EXPECT_EQ(UrlSegment("caf\xE9"), "caf%E9");
  EXPECT_EQ(UrlSegment("\"<'>&"), "%22%3C%27%3E%26");
}

// ---- What is written for a record ------------------------------------------------------------------

SkinRecord HostileRecord(Outcome outcome) {
  SkinRecord record;
  record.name = "<_script><img src=x onerror=alert(1)>\xE9";
  record.source = "coll/" + kScriptName.substr(2) + kLineSeparator + ".wsz";
  record.outcome = outcome;
  if (outcome == Outcome::kFailed) record.error = batch::SkinError{"EArchiveError", kHostileMessage, "coll/\xFF.wsz"};
  record.warnings.push_back({"zero-width-letters", "gen.bmp", kHostileMessage});
  // A failed skin may have written pieces before its error.
  if (outcome != Outcome::kNotASkin) record.written = {"gen_tal.png", "gen_l.css", "pledit_tl.png", "avs_bf.png", "pledit.css"};
  record.files = record.written.size();
  return record;
}

TEST(GalleryData, HostileTextIsInertAndReadsBackAsTheRecord) {
  for (const Outcome outcome : {Outcome::kConverted, Outcome::kFailed, Outcome::kNotASkin}) {
    const SkinRecord record = HostileRecord(outcome);
    const std::string line = GalleryIndexLine(record);
    EXPECT_TRUE(InertInScript(line));
    const nlohmann::json skin = DataLineObject(line);
    EXPECT_EQ(skin["name"], ValidUtf8(record.name));
    EXPECT_EQ(skin["href"], "%3C_script%3E%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E%E9");
    EXPECT_EQ(skin["source"], ValidUtf8(record.source.substr(std::string("coll/").size())));  // the file name
    EXPECT_EQ(skin["outcome"], batch::OutcomeText(outcome));
    if (outcome == Outcome::kFailed) {
      EXPECT_EQ(skin["error"], nlohmann::json({{"class", "EArchiveError"},
                                               {"message", ValidUtf8(kHostileMessage)},
                                               {"file", "coll/" + kFffd + ".wsz"}}));
    } else {
      EXPECT_TRUE(skin["error"].is_null());
    }
    // The index counts the warnings and names their codes; their texts are in the details.
    EXPECT_EQ(skin["warning_count"], 1);
    EXPECT_EQ(skin["warning_codes"], nlohmann::json({"zero-width-letters"}));
    EXPECT_FALSE(skin.contains("warnings"));
    EXPECT_EQ(skin["files"], record.files);
    // The sheets are the stems of the PNG files written, once each, of a converted skin only: a
    // failed one has none to draw, whatever it wrote.
    EXPECT_EQ(skin["sheets"], outcome == Outcome::kConverted ? nlohmann::json({"gen", "pledit", "avs"}) : nlohmann::json::array());

    const std::string details_line = GalleryDetailsLine(record, 1234);
    EXPECT_TRUE(InertInScript(details_line));
    ASSERT_TRUE(details_line.starts_with("D(1234,") && details_line.ends_with(");")) << details_line;
    const nlohmann::json details = nlohmann::json::parse(details_line.substr(7, details_line.size() - 9));
    const nlohmann::json warning = {{"code", "zero-width-letters"}, {"file", "gen.bmp"}, {"message", ValidUtf8(kHostileMessage)}};
    EXPECT_EQ(details, nlohmann::json({{"md5", nullptr}, {"sha256", nullptr}, {"warnings", nlohmann::json::array({warning})}}));
  }
}

TEST(GalleryData, TheIndexNamesEachWarningCodeOnceInOrder) {
  SkinRecord record = HostileRecord(Outcome::kConverted);
  record.warnings = {{"short-pixel-data", "a.bmp", "1"}, {"no-sheet", "", "2"}, {"short-pixel-data", "b.bmp", "3"},
                     {"bad-\xFF", "c.bmp", "4"}};
  record.digests = batch::Digests{"0123", "4567"};
  const nlohmann::json skin = DataLineObject(GalleryIndexLine(record));
  EXPECT_EQ(skin["warning_count"], 4);
  EXPECT_EQ(skin["warning_codes"], nlohmann::json({"short-pixel-data", "no-sheet", "bad-" + kFffd}));
  const std::string details = GalleryDetailsLine(record, 0);
  const nlohmann::json parsed = nlohmann::json::parse(details.substr(4, details.size() - 6));
  EXPECT_EQ(parsed["md5"], "0123");
  EXPECT_EQ(parsed["sha256"], "4567");
  ASSERT_EQ(parsed["warnings"].size(), 4u);
  EXPECT_EQ(parsed["warnings"][2], nlohmann::json({{"code", "short-pixel-data"}, {"file", "b.bmp"}, {"message", "3"}}));
}

TEST(GalleryData, SkinPageNamesTheSkinAsTextAndListsItsFiles) {
  const SkinRecord record = HostileRecord(Outcome::kConverted);
  const std::string page = SkinPageHtml(record);
  const std::string page_template = ReadText(SourceDirectory() / "browser" / "preview" / "index.html");
  ASSERT_EQ(std::string(batch::PageFile("preview/index.html")), page_template) << "the program carries the repository's page";

  // No element came with the name: as many tags of each kind as the template has.
  for (const std::string tag : {"<script", "</script", "<img", "<title", "<h1", "<!--"}) {
    EXPECT_EQ(Count(page, tag), Count(page_template, tag)) << tag;
  }
  const size_t title = page.find("<title>");
  const size_t title_end = page.find("</title>");
  ASSERT_NE(title_end, std::string::npos);
  EXPECT_EQ(DecodeHtml(page.substr(title + 7, title_end - title - 7)), ValidUtf8(record.name) + " · skin preview");
  const size_t h1 = page.find("<h1>");
  EXPECT_EQ(DecodeHtml(page.substr(h1 + 4, page.find("</h1>") - h1 - 4)), ValidUtf8(record.name));

  const std::string list_start = "<script id=\"web-files\" type=\"application/json\">";
  const size_t list = page.find(list_start) + list_start.size();
  const std::string json = page.substr(list, page.find("</script>", list) - list);
  EXPECT_TRUE(InertInScript(json));
  EXPECT_EQ(nlohmann::json::parse(json), nlohmann::json(record.written));

  // The shared files one folder up, and the way back to the gallery.
  EXPECT_EQ(Count(page, "href=\"../assets/preview.css\""), 1u);
  EXPECT_EQ(Count(page, "src=\"../assets/preview.js\""), 1u);
  EXPECT_EQ(Count(page, "src=\"../assets/skin-windows-global.js\""), 1u);
  EXPECT_EQ(Count(page, "<a href=\"../index.html\">"), 1u);
}

// ---- The batch with --gallery ------------------------------------------------------------------

std::string NameOf(const fs::path& path) { return path.filename().string(); }

// A collection with skins named like markup, like the gallery's own files, not in UTF-8, and a
// broken archive whose name (and so its error message) holds quotes, a backslash, line separators
// and a byte that is not UTF-8.
struct Collection {
  TempDir dir;
  fs::path inputs = dir / "coll";
  fs::path outdir = dir / "out";
  const std::string broken = "<!--\"\\" + kLineSeparator + kParagraphSeparator + "\xFF.wsz";

  Collection() {
    for (const std::string name : {"<img src=x onerror=alert(1)>", "assets", "index.html", "Sample", "caf\xE9"}) {
      // Each its own skin, not a duplicate of the others: a section of pledit.txt that nothing reads.
      SkinFiles files = SampleSkin();
      const std::string own = "\r\n[Copy]\r\nname=" + name + "\r\n";
      files["pledit.txt"].insert(files["pledit.txt"].end(), own.begin(), own.end());
      WriteSkinFolder(inputs / name, files);
    }
    WriteBytes(inputs / broken, std::vector<uint8_t>(200, 0x5A));
  }
};

TEST(GalleryBatch, WritesThePagesTheDataAndAPagePerConvertedSkin) {
  Collection c;
  const RunResult run = RunSkinsliceBatch(c.dir.Path(), {"-q", "-j", "2", "--gallery", "-o", c.outdir.string(), c.inputs.string()});
  ASSERT_EQ(run.exit_status, 1) << run.standard_error;

  // The shared files are the repository's (the module as the build joins it), byte for byte.
  const fs::path browser = SourceDirectory() / "browser";
  EXPECT_EQ(ReadBytes(c.outdir / "index.html"), ReadBytes(browser / "gallery" / "index.html"));
  for (const std::string file : {"gallery/gallery.css", "gallery/gallery.js", "gallery/gallery-search.js",
                                 "preview/preview.css", "preview/preview.js"}) {
    EXPECT_EQ(ReadBytes(c.outdir / "assets" / fs::path(file).filename()), ReadBytes(browser / file)) << file;
  }
  for (const std::string file : {"skin-windows.js", "skin-windows-global.js"}) {
    EXPECT_EQ(ReadBytes(c.outdir / "assets" / file), ReadBytes(ModuleDirectory() / file)) << file;
  }
  // And the data, one chunk of a few skins, with the search's buckets and its one block of texts.
  std::set<std::string> assets = {"gallery.css", "gallery.js", "gallery-search.js", "preview.css", "preview.js",
                                  "skin-windows.js", "skin-windows-global.js", "gallery-index-0.js",
                                  "gallery-details-0.js", "search-text-0.js"};
  for (size_t bucket = 0; bucket < batch::kSearchBuckets; ++bucket) assets.insert(batch::SearchBucketName(bucket));
  EXPECT_EQ(NamesIn(c.outdir / "assets"), assets);

  // The skins did not take the gallery's names.
  const std::vector<nlohmann::json> report = ReadReport(c.outdir);
  std::vector<std::string> names;
  for (const nlohmann::json& record : report) names.push_back(record["name"]);
  // In byte order of the inputs' names ("<!" before "<i"), made safe ("_" for "\\").
  const std::vector<std::string> expected_names = {"<!--\"_" + kLineSeparator + kParagraphSeparator + kFffd,
                                                   "<img src=x onerror=alert(1)>", "Sample", "assets-2", "caf" + kFffd,
                                                   "index.html-2"};
  EXPECT_EQ(names, expected_names);

  // One index and one details line per record, in report order, saying what the record says.
  const GalleryData data = ReadGalleryData(c.outdir);
  ASSERT_EQ(data.index.size(), report.size());
  ASSERT_EQ(data.details.size(), report.size());
  for (size_t at = 0, end = data.text.find('\n'); end != std::string::npos; at = end + 1, end = data.text.find('\n', at)) {
    EXPECT_TRUE(InertInScript(data.text.substr(at, end - at)));
  }
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(c.outdir)) {
    if (entry.is_directory() && NameOf(entry.path()) != "assets") folders.insert(NameOf(entry.path()));
  }
  for (size_t i = 0; i < report.size(); ++i) {
    const nlohmann::json& record = report[i];
    SCOPED_TRACE(record["name"].get<std::string>());
    const nlohmann::json& skin = data.index[i];
    for (const char* key : {"name", "outcome", "duplicate_of", "reused", "files"}) EXPECT_EQ(skin[key], record[key]) << key;
    for (const char* key : {"md5", "sha256", "warnings"}) EXPECT_EQ(data.details[i][key], record[key]) << key;
    EXPECT_EQ(skin["warning_count"], record["warnings"].size());
    // The input's file name where the report has the path it was given by, in errors too.
    const std::string source = record["source"];
    const std::string file_name = fs::path(source).filename().string();
    EXPECT_EQ(skin["source"], file_name);
    if (record["error"].is_object()) {
      const auto published = [&](std::string text) {
        for (size_t at = text.find(source); at != std::string::npos; at = text.find(source, at)) text.replace(at, source.size(), file_name);
        return text;
      };
      EXPECT_EQ(skin["error"]["class"], record["error"]["class"]);
      EXPECT_EQ(skin["error"]["message"], published(record["error"]["message"]));
      EXPECT_EQ(skin["error"]["file"], published(record["error"]["file"]));
    } else {
      EXPECT_EQ(skin["error"], record["error"]);
    }

    if (record["outcome"] != "converted") {
      EXPECT_EQ(record["outcome"], "failed");
      EXPECT_NE(record["error"]["message"].get<std::string>().find("\"\\"), std::string::npos) << "the message quotes the name";
      continue;
    }
    // The folder on disk whose name shows as the record's, and the link to it.
    std::string folder;
    for (const std::string& f : folders) {
      if (ValidUtf8(f) == record["name"]) folder = f;
    }
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(skin["href"], UrlSegment(folder));
    // Its page lists exactly the files in its web/.
    const std::string page = ReadText(c.outdir / folder / "index.html");
    const std::string list_start = "<script id=\"web-files\" type=\"application/json\">";
    const size_t list = page.find(list_start) + list_start.size();
    std::set<std::string> listed;
    for (const auto& file : nlohmann::json::parse(page.substr(list, page.find("</script>", list) - list))) listed.insert(file);
    std::set<std::string> on_disk;
    for (const auto& entry : fs::directory_iterator(c.outdir / folder / "web")) on_disk.insert(NameOf(entry.path()));
    EXPECT_EQ(listed, on_disk);
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_EQ(skin["sheets"], nlohmann::json({"gen", "pledit", "video", "mb", "avs"}));
  }
}

TEST(GalleryBatch, WithoutTheOptionNothingOfItIsWritten) {
  Collection c;
  const RunResult run = RunSkinsliceBatch(c.dir.Path(), {"-q", "-o", c.outdir.string(), c.inputs.string()});
  ASSERT_EQ(run.exit_status, 1) << run.standard_error;
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(c.outdir)) top.insert(NameOf(entry.path()));
  // The skin folders keep their names (a failed archive leaves none) but for assets, where the
  // module of the classic windows goes, and the report: nothing else.
  EXPECT_EQ(top, (std::set<std::string>{"<img src=x onerror=alert(1)>", "Sample", "assets", "assets-2", "caf\xE9",
                                        "index.html", "report.jsonl"}));
  std::set<std::string> module;
  for (const auto& entry : fs::directory_iterator(c.outdir / "assets")) module.insert(NameOf(entry.path()));
  EXPECT_EQ(module, (std::set<std::string>{"skin-windows.js", "skin-windows-global.js"}));
  for (const char* skin : {"assets-2", "index.html", "Sample"}) {
    std::set<std::string> inside;
    for (const auto& entry : fs::directory_iterator(c.outdir / skin)) inside.insert(NameOf(entry.path()));
    EXPECT_EQ(inside, (std::set<std::string>{"classic", "skin.json", "web"})) << skin;
  }
}

// Where the gallery cannot write: status 2, a message naming the path, and nothing written
// through a link.
TEST(GalleryBatch, AnOutdirTheGalleryCannotWriteEndsTheBatch) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& outdir, const fs::path& elsewhere)> prepare;
    std::string path;  // under OUTDIR
    std::string why;
  };
  const Case cases[] = {
      {"a folder at the gallery page", [](const fs::path& o, const fs::path&) { fs::create_directories(o / "index.html"); },
       "index.html", "Is a directory"},
      {"a file at assets", [](const fs::path& o, const fs::path&) { WriteText(o / "assets", "x"); }, "assets",
       "It is a link or a file, not a folder"},
      {"a link at assets", [](const fs::path& o, const fs::path& e) { fs::create_directory_symlink(e, o / "assets"); },
       "assets", "It is a link or a file, not a folder"},
      {"a link at the index", [](const fs::path& o, const fs::path& e) {
         fs::create_directories(o / "assets");
         fs::create_symlink(e / "data.js", o / "assets" / "gallery-index-0.js");
       },
       "assets/gallery-index-0.js", "It is a symbolic link"},
      {"a link at the details", [](const fs::path& o, const fs::path& e) {
         fs::create_directories(o / "assets");
         fs::create_symlink(e / "data.js", o / "assets" / "gallery-details-0.js");
       },
       "assets/gallery-details-0.js", "It is a symbolic link"},
      // Where an earlier run's chunk would be removed.
      {"a folder at a later chunk", [](const fs::path& o, const fs::path&) {
         fs::create_directories(o / "assets" / "gallery-index-1.js");
       },
       "assets/gallery-index-1.js", "Is a directory"},
      {"a link at a bucket of the search", [](const fs::path& o, const fs::path& e) {
         fs::create_directories(o / "assets");
         fs::create_symlink(e / "data.js", o / "assets" / "search-0a7.js");
       },
       "assets/search-0a7.js", "It is a symbolic link"},
      // Where an earlier run's block of texts would be removed.
      {"a folder at a later block of texts", [](const fs::path& o, const fs::path&) {
         fs::create_directories(o / "assets" / "search-text-1.js");
       },
       "assets/search-text-1.js", "Is a directory"},
      // In the folder an earlier run made for the skin, which this run keeps.
      {"a folder at a skin's page", [](const fs::path& o, const fs::path&) {
         ASSERT_EQ(RunSkinsliceBatch(o.parent_path(), {"-q", "-o", o.string(), (o.parent_path() / "Sample").string()}).exit_status, 0);
         fs::create_directories(o / "Sample" / "index.html");
       },
       "Sample/index.html", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteSkinFolder(dir / "Sample", SampleSkin());
    const fs::path outdir = dir / "out";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(outdir);
    fs::create_directories(elsewhere);
    c.prepare(outdir, elsewhere);
    const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "--gallery", "-o", outdir.string(), (dir / "Sample").string()});
    EXPECT_EQ(run.exit_status, 2);
    const std::string message = "skinslice-batch: cannot write the gallery \"" + (outdir / c.path).string() + "\": " + c.why;
    EXPECT_TRUE(run.standard_error.starts_with(message)) << run.standard_error;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written through a link";
  }
}

// A write that fails after the start (a full disk): Add says so with the path of the file it was
// writing, and writes nothing more.

TEST(GalleryBatch, AFullDiskIsReportedWithThePath) {
  struct Case {
    const char* what;
    size_t chunk_skins;
    int writes_allowed;  // in the second Add
    std::string path;    // under OUT
    size_t index_lines;  // in chunk 0's index, at the end
  };
  const Case cases[] = {
      {"the details", 10, 0, "assets/gallery-details-0.js", 1},
      {"the index", 10, 1, "assets/gallery-index-0.js", 1},
      // A full chunk 0 links chunk 1 before the second skin goes in.
      {"the link to the next chunk", 1, 0, "assets/gallery-index-0.js", 1},
      {"the details of the next chunk", 1, 1, "assets/gallery-details-1.js", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const int outdir = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(outdir, 0);
    {
      batch::Gallery gallery(outdir, "OUT", c.chunk_skins);
      ASSERT_FALSE(gallery.Failed()) << gallery.Error();
      SkinRecord failed = HostileRecord(Outcome::kFailed);
      failed.name = "broken";
      EXPECT_TRUE(gallery.Add(failed));
      ScopedFullDisk disk(c.writes_allowed);
      EXPECT_FALSE(gallery.Add(failed));
      EXPECT_EQ(gallery.FailedPath(), "OUT/" + c.path);
      EXPECT_EQ(gallery.Error(), "No space left on device");
      disk.Allow(100);
      EXPECT_FALSE(gallery.Add(failed)) << "nothing more after a failure";
      EXPECT_FALSE(gallery.Finish());
    }
    ::close(outdir);
    const std::string data = ReadText(dir / "assets" / "gallery-index-0.js");
    EXPECT_EQ(Count(data, "\n"), c.index_lines) << "only the lines written before the disk filled up";
  }
}

// The path of an open descriptor, as the kernel names it.
std::string PathOf(int fd) {
  char target[4096];
  const ssize_t size = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  return size < 0 ? std::string() : std::string(target, static_cast<size_t>(size));
}

// A write that takes three bytes a call, for every file but a skin's output in web/ and classic/
// (the conversion takes a short write for a full disk, as skinslice does).
ssize_t FewBytesAtATime(int fd, const void* data, size_t size) {
  const std::string path = PathOf(fd);
  if (path.find("/web/") != std::string::npos || path.find("/classic/") != std::string::npos) {
    return ::write(fd, data, size);
  }
  return ::write(fd, data, std::min<size_t>(size, 3));
}

// The batch run here, in this process, so that its writes can be made short: the report, the
// data and the pages come out whole, the same bytes as when every write takes all it is given.
TEST(GalleryBatch, ShortWritesLeaveWholeLinesAndFiles) {
  Collection c;
  WriteBytes(c.inputs / "other.wsz", EmptyZip());  // not a skin
  batch::BatchOptions options;
  options.inputs = {c.inputs.string()};
  options.jobs = 2;
  options.quiet = true;
  options.gallery = true;

  options.output = (c.dir / "whole").string();
  ASSERT_EQ(batch::RunBatch(options), batch::kSomeNotConverted);
  options.output = c.outdir.string();
  {
    const ScopedSysHooks hooks(ScopedSysHooks::With(nullptr, &FewBytesAtATime, nullptr));
    ASSERT_EQ(batch::RunBatch(options), batch::kSomeNotConverted);
  }

  EXPECT_EQ(ReadReport(c.outdir).size(), 7u);
  EXPECT_TRUE(SameTree(ReadTree(c.outdir), ReadTree(c.dir / "whole")));
}

// A close that fails (EIO, as a network file system may say only then) fails the gallery,
// naming the file it was writing.
std::string g_failing_close;  // the path whose close fails
int FailingClose(int fd) {
  const bool fail = PathOf(fd) == g_failing_close;
  const int result = ::close(fd);
  if (!fail) return result;
  errno = EIO;
  return -1;
}

TEST(GalleryBatch, AFailingCloseIsReportedWithThePath) {
  enum class When { kStarting, kAdding, kFinishing };
  struct Case {
    std::string file;  // under OUTDIR
    When when;
  };
  const Case cases[] = {{"assets/gallery.css", When::kStarting},
                        {"assets/preview.js", When::kStarting},
                        {"index.html", When::kStarting},
                        {"Sample/index.html", When::kAdding},
                        {"assets/gallery-index-0.js", When::kFinishing},
                        {"assets/gallery-details-0.js", When::kFinishing},
                        {"assets/search-text-0.js", When::kFinishing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    fs::create_directories(dir / "Sample");
    const int outdir = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(outdir, 0);
    g_failing_close = (fs::canonical(dir.Path()) / c.file).string();
    {
      const ScopedSysHooks hooks(ScopedSysHooks::With(nullptr, nullptr, &FailingClose));
      batch::Gallery gallery(outdir, "OUT");
      EXPECT_EQ(gallery.Failed(), c.when == When::kStarting);
      if (c.when != When::kStarting) {
        ASSERT_FALSE(gallery.Failed()) << gallery.Error();
        SkinRecord converted = HostileRecord(Outcome::kConverted);
        converted.name = "Sample";
        EXPECT_EQ(gallery.Add(converted), c.when != When::kAdding);
      }
      EXPECT_FALSE(gallery.Finish());
      EXPECT_EQ(gallery.FailedPath(), "OUT/" + c.file);
      EXPECT_EQ(gallery.Error(), "Input/output error");
    }
    ::close(outdir);
  }
}

// The files of a full chunk are closed as the next one starts: a failure then fails the Add.
TEST(GalleryBatch, AFailingCloseOfAFullChunkIsReportedWithThePath) {
  for (const std::string file : {"assets/gallery-index-0.js", "assets/gallery-details-0.js"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    const int outdir = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(outdir, 0);
    g_failing_close = (fs::canonical(dir.Path()) / file).string();
    {
      const ScopedSysHooks hooks(ScopedSysHooks::With(nullptr, nullptr, &FailingClose));
      batch::Gallery gallery(outdir, "OUT", 1);
      ASSERT_FALSE(gallery.Failed()) << gallery.Error();
      const SkinRecord record = HostileRecord(Outcome::kNotASkin);
      EXPECT_TRUE(gallery.Add(record));
      EXPECT_FALSE(gallery.Add(record));
      EXPECT_EQ(gallery.FailedPath(), "OUT/" + file);
      EXPECT_EQ(gallery.Error(), "Input/output error");
      EXPECT_FALSE(gallery.Finish());
    }
    ::close(outdir);
  }
}

// The report and the gallery's data are closed when the batch ends; a failure then ends it with
// status 2 naming the file.
TEST(GalleryBatch, AFailingCloseAtTheEndEndsTheBatch) {
  struct Case {
    std::string file;     // under OUTDIR
    std::string message;  // what the batch says, before the file's path
  };
  const Case cases[] = {{"assets/gallery-index-0.js", "cannot write the gallery"},
                        {"assets/gallery-details-0.js", "cannot write the gallery"},
                        {"report.jsonl", "cannot write the report"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    WriteSkinFolder(dir / "Sample", SampleSkin());
    batch::BatchOptions options;
    options.inputs = {(dir / "Sample").string()};
    options.output = (dir / "out").string();
    options.quiet = true;
    options.gallery = true;
    g_failing_close = (fs::canonical(dir.Path()) / "out" / c.file).string();
    CapturedStandardError captured(dir / "stderr");
    int status = -1;
    {
      const ScopedSysHooks hooks(ScopedSysHooks::With(nullptr, nullptr, &FailingClose));
      status = batch::RunBatch(options);
    }
    EXPECT_EQ(status, batch::kCannotRun);
    EXPECT_EQ(captured.Text(),
              "skinslice-batch: " + c.message + " \"" + options.output + "/" + c.file + "\": Input/output error\n");
  }
}

// ---- The chunks ------------------------------------------------------------------------------------

// A record with no page to write, named for its place.
SkinRecord NumberedRecord(size_t i) {
  SkinRecord record;
  record.name = "skin " + std::to_string(i);
  record.source = "coll/skin " + std::to_string(i) + ".wsz";
  record.outcome = i % 3 == 0 ? Outcome::kFailed : Outcome::kNotASkin;
  if (record.outcome == Outcome::kFailed) record.error = batch::SkinError{"EArchiveError", "broken " + std::to_string(i), ""};
  record.warnings = {{"code-" + std::to_string(i), "file.bmp", "warning of skin " + std::to_string(i)}};
  return record;
}

std::vector<std::string> Names(const std::vector<nlohmann::json>& skins) {
  std::vector<std::string> names;
  for (const nlohmann::json& skin : skins) names.push_back(skin["name"]);
  return names;
}

// The chunk files in assets/.
std::set<std::string> ChunkFiles(const fs::path& outdir) {
  std::set<std::string> files;
  for (const std::string& name : NamesIn(outdir / "assets")) {
    if (name.starts_with("gallery-index-") || name.starts_with("gallery-details-") || name == "gallery-data.js") {
      files.insert(name);
    }
  }
  return files;
}

std::set<std::string> ChunkFileNames(size_t chunks) {
  std::set<std::string> files;
  for (size_t n = 0; n < chunks; ++n) files.insert({batch::GalleryIndexName(n), batch::GalleryDetailsName(n)});
  return files;
}

// Before and after every write to the gallery's data, the page's reading of it (ReadGalleryData,
// which fails the test on a link to a chunk not yet made, or a skin listed without its details).
fs::path g_reading_outdir;
size_t g_readings = 0;
ssize_t ReadingWrite(int fd, const void* data, size_t size) {
  const bool data_file = PathOf(fd).find("/assets/gallery-") != std::string::npos;
  if (data_file) {
    ReadGalleryData(g_reading_outdir);
    ++g_readings;
  }
  const ssize_t written = ::write(fd, data, size);
  if (data_file) ReadGalleryData(g_reading_outdir);
  return written;
}

TEST(GalleryChunks, EachChunkLinksTheNextOnceItsFilesExistAndAPageReadsWhatIsWrittenSoFar) {
  TempDir dir;
  const int outdir = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(outdir, 0);
  g_reading_outdir = dir.Path();
  g_readings = 0;
  constexpr size_t kChunk = 3;
  constexpr size_t kSkins = 10;
  {
    batch::Gallery gallery(outdir, "OUT", kChunk);
    ASSERT_FALSE(gallery.Failed()) << gallery.Error();
    EXPECT_TRUE(ReadGalleryData(dir.Path()).index.empty()) << "an empty chunk 0 to start with";
    std::vector<std::string> added;
    for (size_t i = 0; i < kSkins; ++i) {
      SCOPED_TRACE(i);
      {
        const ScopedSysHooks hooks(ScopedSysHooks::With(nullptr, &ReadingWrite, nullptr));
        ASSERT_TRUE(gallery.Add(NumberedRecord(i)));
      }
      added.push_back(NumberedRecord(i).name);
      // What a page opened now shows: every skin added, in chunks of kChunk; no chunk beyond the
      // one being written, which the previous one links.
      const GalleryData data = ReadGalleryData(dir.Path());
      EXPECT_EQ(Names(data.index), added);
      const size_t chunks = i / kChunk + 1;
      ASSERT_EQ(data.chunk_skins.size(), chunks);
      for (size_t n = 0; n < chunks; ++n) EXPECT_EQ(data.chunk_skins[n], n + 1 < chunks ? kChunk : i + 1 - n * kChunk);
      EXPECT_EQ(ChunkFiles(dir.Path()), ChunkFileNames(chunks));
    }
    EXPECT_TRUE(gallery.Finish());
  }
  ::close(outdir);
  EXPECT_EQ(g_readings, 2 * kSkins + kSkins / kChunk) << "a reading at every write: details, index and links";
  const GalleryData data = ReadGalleryData(dir.Path());
  ASSERT_EQ(data.details.size(), kSkins);
  for (size_t i = 0; i < kSkins; ++i) {
    EXPECT_EQ(data.index[i]["warning_codes"], nlohmann::json({"code-" + std::to_string(i)}));
    EXPECT_EQ(data.details[i]["warnings"][0]["message"], "warning of skin " + std::to_string(i));
  }
}

// The batch itself: a collection of one skin more than a chunk holds makes two chunks, linked, in
// report order.
TEST(GalleryChunks, TheBatchFillsAChunkThenLinksTheNext) {
  TempDir dir;
  fs::create_directories(dir / "coll");
  const size_t count = batch::kGalleryChunkSkins + 1;
  // Inputs that are no archives fail at once: each its own bytes, so none is a duplicate.
  for (size_t i = 0; i < count; ++i) WriteText(dir / "coll" / ("in" + std::to_string(i) + ".wsz"), "not an archive " + std::to_string(i));
  const fs::path outdir = dir / "out";
  const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "--gallery", "-o", outdir.string(), (dir / "coll").string()});
  ASSERT_EQ(run.exit_status, 1) << run.standard_error;
  const std::vector<nlohmann::json> report = ReadReport(outdir);
  const GalleryData data = ReadGalleryData(outdir);
  ASSERT_EQ(report.size(), count);
  EXPECT_EQ(data.chunk_skins, (std::vector<size_t>{batch::kGalleryChunkSkins, 1}));
  EXPECT_EQ(Names(data.index), Names(report));
  EXPECT_EQ(ChunkFiles(outdir), ChunkFileNames(2));
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(data.details[i]["sha256"], report[i]["sha256"]) << i;
}

// A kept OUTDIR is written again by a smaller collection: from the start no page shows the
// earlier run's skins, and its later chunks (and the single data file of older versions) go.
TEST(GalleryChunks, AnEarlierRunsChunksAreNeverShownAndAreRemoved) {
  TempDir dir;
  const int outdir = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(outdir, 0);
  {
    batch::Gallery gallery(outdir, "OUT", 2);
    for (size_t i = 0; i < 9; ++i) ASSERT_TRUE(gallery.Add(NumberedRecord(100 + i)));
    ASSERT_TRUE(gallery.Finish());
  }
  ASSERT_EQ(ChunkFiles(dir.Path()), ChunkFileNames(5));
  WriteText(dir / "assets" / "gallery-data.js", "S({});\n");
  {
    batch::Gallery gallery(outdir, "OUT", 2);
    ASSERT_FALSE(gallery.Failed()) << gallery.Error();
    EXPECT_EQ(ChunkFiles(dir.Path()), ChunkFileNames(1));
    EXPECT_TRUE(ReadGalleryData(dir.Path()).index.empty());
    for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(gallery.Add(NumberedRecord(i)));
    ASSERT_TRUE(gallery.Finish());
  }
  ::close(outdir);
  EXPECT_EQ(ChunkFiles(dir.Path()), ChunkFileNames(2));
  const GalleryData data = ReadGalleryData(dir.Path());
  EXPECT_EQ(Names(data.index), (std::vector<std::string>{"skin 0", "skin 1", "skin 2"}));
  EXPECT_EQ(data.chunk_skins, (std::vector<size_t>{2, 1}));
  EXPECT_EQ(data.text.find("skin 10"), std::string::npos) << "nothing of the earlier run";
}

}  // namespace
}  // namespace skinslice::test::batch_gallery_test
