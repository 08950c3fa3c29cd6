// skinslice-batch and OUTDIR/<name>/classic/: the sheets written whole as the reader decodes
// them (checked against the pictures the fixtures were written from), inputs that cannot be read
// or are too small, where classic inputs are found, skins made of classic files only,
// --no-classic, and failures to write classic/.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "classic/genex_colors.h"
#include "support/batch/batch_fixtures.h"
#include "support/batch/zip_builder.h"
#include "support/bmp24_reader.h"
#include "support/bmp_writer.h"
#include "support/cursor_writer.h"
#include "support/png_decode.h"
#include "support/run_program.h"
#include "support/sha256.h"
#include "support/scoped_sys_hooks.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_classic_test {
namespace {

namespace fs = std::filesystem;

// Colours a + b·x + c·y, a few of them or many, depending on the steps.
BmpPicture Picture(int32_t width, int32_t height, uint32_t colours) {
  BmpPicture picture{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t k = static_cast<uint32_t>(x * 7 + y * 13) % colours;
      picture.pixels.push_back(0x102030u + k * 0x010307u);
    }
  }
  return picture;
}

// Writes a file, making its folder.
void Put(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  WriteBytes(file, bytes);
}

std::vector<uint8_t> Head(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Runs the batch on the folder dir/skin; returns its one record.
nlohmann::json RunOnFolder(const TempDir& dir, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"-q", "-o", "out"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("skin");
  const RunResult run = RunSkinsliceBatch(dir.Path(), args);
  EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1) << run.standard_error;
  const auto records = ReadReport(dir / "out");
  if (records.size() != 1) {
    ADD_FAILURE() << records.size() << " records";
    return {};
  }
  return records[0];
}

struct SheetCase {
  const char* name;
  const char* stem;
  BmpPicture picture;
  BmpOptions options;
};

// The whole sheet, pixel for pixel, whatever its encoding or size.
TEST(ClassicBatch, SheetsAreWrittenWholeAsTheyDecode) {
  const SheetCase cases[] = {
      {"8-bit palette", "main", Picture(275, 116, 200), BmpOptions().Bits(8)},
      {"RLE8", "titlebar", Picture(344, 87, 40), BmpOptions().Bits(8).Compress(BmpCompression::kRle8)},
      {"RLE4", "cbuttons", Picture(136, 36, 12), BmpOptions().Bits(4).Compress(BmpCompression::kRle4)},
      {"small", "volume", Picture(3, 2, 6), BmpOptions()},
      {"large, many colours", "eqmain", Picture(700, 640, 5000), BmpOptions()},
      {"1-bit top-down", "text", Picture(155, 74, 2), BmpOptions().Bits(1).TopDown()},
  };
  TempDir dir;
  for (const SheetCase& c : cases) Put(dir / "skin" / (std::string(c.stem) + ".bmp"), WriteBmp(c.picture, c.options));
  const nlohmann::json record = RunOnFolder(dir);
  EXPECT_EQ(record["outcome"], "converted");
  for (const SheetCase& c : cases) {
    EXPECT_TRUE(PngShowsPicture(dir / "out" / "skin" / "classic" / (std::string(c.stem) + ".png"), c.picture)) << c.name;
  }
}

// An unreadable classic file is left out with a warning; web/ is what it is without the file.
TEST(ClassicBatch, AnUnreadableSheetIsAWarningAndLeavesWebAlone) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"not a bitmap", Bytes("this is not a bitmap at all"), "EInvalidGraphic: Bitmap image is not valid"},
      {"cut in its header", Head(WriteBmp(Picture(9, 9, 3)), 30), "EReadError: Stream read error"},
  };
  for (const auto& c : cases) {
    TempDir with, without;
    SkinFiles files = SampleSkin();
    files.erase("cbuttons.bmp");
    WriteSkinFolder(without / "skin", files);
    files["CBUTTONS.BMP"] = c.bytes;
    WriteSkinFolder(with / "skin", files);

    const nlohmann::json record = RunOnFolder(with);
    const nlohmann::json reference = RunOnFolder(without);
    EXPECT_EQ(record["outcome"], "converted") << c.name;
    EXPECT_TRUE(SameTree(ReadTree(with / "out" / "skin" / "web"), ReadTree(without / "out" / "skin" / "web"))) << c.name;
    EXPECT_EQ(record["files"], reference["files"]);
    ASSERT_EQ(record["warnings"].size(), 1u) << record.dump();
    EXPECT_EQ(record["warnings"][0]["code"], "classic-file-unreadable");
    EXPECT_EQ(record["warnings"][0]["file"], "CBUTTONS.BMP");
    EXPECT_EQ(record["warnings"][0]["message"], c.error);
    // Left out: no PNG file, no sprite class, not among the sheets of skin.json; the rest is there.
    const fs::path classic = with / "out" / "skin" / "classic";
    EXPECT_FALSE(fs::exists(classic / "cbuttons.png"));
    EXPECT_TRUE(fs::exists(classic / "main.png"));
    EXPECT_EQ(ReadText(classic / "classic.css").find(".skin_cbuttons_"), std::string::npos);
    const auto json = nlohmann::json::parse(ReadText(classic / "skin.json"));
    for (const auto& sheet : json["sheets"]) EXPECT_NE(sheet["png"], "cbuttons.png");
    EXPECT_EQ(ReadText(classic / "classic.css"), ReadText(without / "out" / "skin" / "classic" / "classic.css"));
  }
}

// In an archive too: an entry that cannot be inflated, or is bigger than any such file can be, is
// a warning, and the entries after it are read.
TEST(ClassicBatch, AClassicEntryThatCannotBeReadIsAWarning) {
  const std::vector<std::string> web_names = {"gen.bmp", "pledit.bmp", "video.bmp", "mb.bmp", "avs.bmp", "pledit.txt"};
  std::vector<ZipItem> items;
  SkinFiles web;
  for (const std::string& name : web_names) {
    items.push_back({"Skin/" + name, SampleSkin().at(name)});
    web[name] = SampleSkin().at(name);
  }
  const size_t main_item = items.size();
  items.push_back({"Skin/main.bmp", SampleSkin().at("main.bmp")});
  items.push_back({"Skin/region.txt", std::vector<uint8_t>((size_t{16} << 20) + 1, ' ')});
  items.push_back({"Skin/titlebar.bmp", SampleSkin().at("titlebar.bmp")});
  PlainZip zip = WritePlainZip(items, ZipMethod::kDeflate);
  for (size_t i = 0; i < 64; ++i) zip.bytes[zip.data[main_item] + 40 + i] ^= 0x5A;
  TempDir dir;
  WriteBytes(dir / "skin.wsz", zip.bytes);
  for (const bool classic : {true, false}) {
    std::vector<std::string> args = {"-q", "-o", classic ? "out" : "out-no-classic", "skin.wsz"};
    if (!classic) args.insert(args.begin(), "--no-classic");
    const RunResult run = RunSkinsliceBatch(dir.Path(), args);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    const auto records = ReadReport(dir / (classic ? "out" : "out-no-classic"));
    ASSERT_EQ(records.size(), 1u);
    const nlohmann::json& record = records[0];
    EXPECT_EQ(record["outcome"], "converted") << record.dump();
    EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, dir / (classic ? "out" : "out-no-classic"), web));
    if (!classic) {
      EXPECT_EQ(record["warnings"], nlohmann::json::array());
      continue;
    }
    ASSERT_EQ(WarningCodes(record), (std::vector<std::string>{"classic-file-unreadable", "classic-file-unreadable"}))
        << record.dump();
    EXPECT_EQ(record["warnings"][0]["file"], "Skin/main.bmp");
    EXPECT_TRUE(record["warnings"][0]["message"].get<std::string>().starts_with(
        "EArchiveError: Cannot read \"Skin/main.bmp\" in archive"))
        << record["warnings"][0]["message"];
    EXPECT_EQ(record["warnings"][1]["file"], "Skin/region.txt");
    EXPECT_NE(record["warnings"][1]["message"].get<std::string>().find("bigger than any input can be"), std::string::npos);
    EXPECT_TRUE(PngShowsPicture(dir / "out" / "skin" / "classic" / "titlebar.png",
                                ReadBmp24(SampleSkin().at("titlebar.bmp"))));
    EXPECT_FALSE(fs::exists(dir / "out" / "skin" / "classic" / "main.png"));
  }
}

TEST(ClassicBatch, ASheetSmallerThanItsSpritesIsUsedWithAWarning) {
  TempDir dir;
  Put(dir / "skin" / "volume.bmp", WriteBmp(Picture(68, 420, 9)));
  Put(dir / "skin" / "posbar.bmp", WriteBmp(Picture(307, 10, 9)));
  const nlohmann::json record = RunOnFolder(dir);
  EXPECT_EQ(record["outcome"], "converted");
  // No generic sheet: the web conversion's warning first.
  ASSERT_EQ(WarningCodes(record), (std::vector<std::string>{"no-sheet", "sheet-smaller-than-layout"})) << record.dump();
  EXPECT_EQ(record["warnings"][1]["file"], "volume.bmp");
  const std::string message = record["warnings"][1]["message"];
  EXPECT_NE(message.find("volume_thumb"), std::string::npos) << message;
  EXPECT_NE(message.find("volume_thumb_pressed"), std::string::npos) << message;
  // Used as it is: written whole, its sprites in the stylesheet.
  EXPECT_TRUE(PngShowsPicture(dir / "out" / "skin" / "classic" / "volume.png", Picture(68, 420, 9)));
  EXPECT_NE(ReadText(dir / "out" / "skin" / "classic" / "classic.css").find(".skin_volume_thumb {"), std::string::npos);
}

// The entry rule and the letter-case rule hold for the classic names as for the six.
TEST(ClassicBatch, ClassicInputsAreFoundInArchivesAndFoldersInAnyLetterCase) {
  const std::vector<uint8_t> main_bmp = WriteBmp(Picture(275, 116, 20));
  const std::vector<uint8_t> decoy = WriteBmp(Picture(20, 20, 3));
  TempDir dir;
  WriteBytes(dir / "skin.wsz", WritePlainZip({
                                                  {"Skin/deeper/main.bmp", decoy},
                                                  {"Skin/MAIN.BMP", main_bmp},
                                                  {"Skin/mymain.bmp", decoy},
                                                  {"Skin/Region.TXT", Bytes("[Normal]\nNumPoints=3\nPointList=0,0 9,0 0,9\n")},
                                              },
                                              ZipMethod::kDeflate)
                                    .bytes);
  Put(dir / "folder" / "EqMain.BMP", WriteBmp(Picture(275, 315, 30)));
  Put(dir / "folder" / "viscolor.TXT", Bytes("1,2,3\n"));
  const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "-o", "out", "skin.wsz", "folder"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;

  const auto archive = nlohmann::json::parse(ReadText(dir / "out" / "skin" / "classic" / "skin.json"));
  EXPECT_EQ(archive["inputs"], nlohmann::json::parse(R"([{"name":"main.bmp","file":"Skin/MAIN.BMP"},
                                                          {"name":"region.txt","file":"Skin/Region.TXT"}])"));
  EXPECT_TRUE(PngShowsPicture(dir / "out" / "skin" / "classic" / "main.png", Picture(275, 116, 20)));
  EXPECT_NE(ReadText(dir / "out" / "skin" / "classic" / "classic.css").find("clip-path: path(\"M0,0 L9,0 L0,9 Z\")"),
            std::string::npos);

  const auto folder = nlohmann::json::parse(ReadText(dir / "out" / "folder" / "classic" / "skin.json"));
  EXPECT_EQ(folder["inputs"], nlohmann::json::parse(R"([{"name":"eqmain.bmp","file":"EqMain.BMP"},
                                                         {"name":"viscolor.txt","file":"viscolor.TXT"}])"));
  EXPECT_EQ(folder["vis_colors"][0], "#010203");
  EXPECT_NE(ReadText(dir / "out" / "folder" / "classic" / "classic.css").find("--skin-vis-0: #010203;"),
            std::string::npos);
}

// Cursors: each that reads becomes cursors/<name>.png (its mask as transparency) and gives its
// areas their rule in classic.css, an area without a file of its own taking the enclosing area's;
// one that cannot be read is left out with a warning; names are found in archives and folders in
// any letter case, an animated cursor gives the frame of its first step.
TEST(ClassicBatch, CursorsBecomePngFilesAndRules) {
  CursorPicture normal = PatternCursor(32, 32, 4);
  normal.hotspot_x = 3;
  normal.hotspot_y = 4;
  CursorPicture slider = PatternCursor(12, 10, 8);
  slider.hotspot_x = 2;
  slider.hotspot_y = 20;  // below the image: taken to its last row
  const CursorPicture seek = PatternCursor(9, 7, 24);
  const std::vector<uint8_t> animated =
      AnimatedCursorBytes({CursorFileBytes(PatternCursor(4, 4, 1)), CursorFileBytes(slider)}, {1, 0});
  const std::vector<uint8_t> broken = {0, 0, 2, 0, 1, 0, 1, 2};

  TempDir dir;
  WriteSkinFolder(dir / "folder", SampleSkin());
  Put(dir / "folder" / "Normal.CUR", CursorFileBytes(normal));
  Put(dir / "folder" / "eqslid.cur", animated);
  Put(dir / "folder" / "WSPOSBAR.cur", CursorFileBytes(seek));
  Put(dir / "folder" / "titlebar.cur", broken);
  std::vector<ZipItem> items;
  for (const auto& [name, bytes] : SampleSkin()) items.push_back({"Skin/" + name, bytes});
  items.push_back({"Skin/Cursors/deeper/normal.cur", CursorFileBytes(seek)});
  items.push_back({"Skin/NORMAL.cur", CursorFileBytes(normal)});
  WriteBytes(dir / "archive.wsz", WritePlainZip(items, ZipMethod::kDeflate).bytes);
  const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "-o", "out", "folder", "archive.wsz"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const auto records = ReadReport(dir / "out");
  ASSERT_EQ(records.size(), 2u);

  // The PNG files show the pictures: hidden pixels transparent, the others opaque in their colours.
  const auto shows = [](const fs::path& png, const CursorPicture& p) -> ::testing::AssertionResult {
    const std::vector<uint32_t> argb = DecodePngArgb(ReadBytes(png));
    if (argb.size() != static_cast<size_t>(p.width * p.height)) return ::testing::AssertionFailure() << png << " size";
    for (size_t i = 0; i < argb.size(); ++i) {
      const uint32_t v = p.pixels[i];
      const uint32_t rgb = p.bit_count <= 8 ? p.palette[v] : v & 0xFFFFFF;
      const bool right = p.hidden[i] ? (argb[i] >> 24) == 0 : argb[i] == (0xFF000000u | rgb);
      if (!right) return ::testing::AssertionFailure() << png << " pixel " << i << " is " << std::hex << argb[i];
    }
    return ::testing::AssertionSuccess();
  };
  const fs::path cursors = dir / "out" / "folder" / "classic" / "cursors";
  EXPECT_EQ(NamesIn(cursors), (std::set<std::string>{"normal.png", "eqslid.png", "wsposbar.png"}));
  EXPECT_TRUE(shows(cursors / "normal.png", normal));
  EXPECT_TRUE(shows(cursors / "eqslid.png", slider));
  EXPECT_TRUE(shows(cursors / "wsposbar.png", seek));
  // The shallowest entry of the archive is its normal.cur.
  EXPECT_TRUE(shows(dir / "out" / "archive" / "classic" / "cursors" / "normal.png", normal));

  const nlohmann::json& folder = records[1]["name"] == "folder" ? records[1] : records[0];
  ASSERT_EQ(WarningCodes(folder), std::vector<std::string>{"classic-file-unreadable"}) << folder.dump();
  EXPECT_EQ(folder["warnings"][0]["file"], "titlebar.cur");
  EXPECT_TRUE(folder["warnings"][0]["message"].get<std::string>().starts_with("EReadError: ")) << folder["warnings"][0];

  const std::string css = ReadText(dir / "out" / "folder" / "classic" / "classic.css");
  for (const std::string rule : {
           ".skin_window_main, .skin_window_main_shaded { cursor: url(\"cursors/normal.png\") 3 4, auto; }\n",
           // No eqnormal.cur: the equalizer takes normal.cur, the base of every window.
           ".skin_window_equalizer, .skin_window_equalizer_shaded { cursor: url(\"cursors/normal.png\") 3 4, auto; }\n",
           ".skin_at_main_shaded_seek, .skin_at_main_shaded_seek_thumb { cursor: url(\"cursors/wsposbar.png\") 0 0, auto; }\n",
           ".skin_at_equalizer_preamp, .skin_at_equalizer_preamp_thumb, .skin_at_equalizer_band_0, "
           ".skin_at_equalizer_band_0_thumb, .skin_at_equalizer_band_1, .skin_at_equalizer_band_1_thumb, "
           ".skin_at_equalizer_band_2, .skin_at_equalizer_band_2_thumb, .skin_at_equalizer_band_3, "
           ".skin_at_equalizer_band_3_thumb, .skin_at_equalizer_band_4, .skin_at_equalizer_band_4_thumb, "
           ".skin_at_equalizer_band_5, .skin_at_equalizer_band_5_thumb, .skin_at_equalizer_band_6, "
           ".skin_at_equalizer_band_6_thumb, .skin_at_equalizer_band_7, .skin_at_equalizer_band_7_thumb, "
           ".skin_at_equalizer_band_8, .skin_at_equalizer_band_8_thumb, .skin_at_equalizer_band_9, "
           ".skin_at_equalizer_band_9_thumb { cursor: url(\"cursors/eqslid.png\") 2 9, auto; }\n"}) {
    EXPECT_NE(css.find(rule), std::string::npos) << rule;
  }
  // No pnormal.cur: the playlist too takes normal.cur.
  EXPECT_NE(css.find(".skin_window_playlist, .skin_window_playlist_shaded { cursor: url(\"cursors/normal.png\") 3 4, auto; }\n"),
            std::string::npos)
      << css;
  // The other areas have none of their files: they inherit, with no rule of their own.
  size_t rules = 0;
  for (size_t at = css.find("cursor: url("); at != std::string::npos; at = css.find("cursor: url(", at + 1)) ++rules;
  EXPECT_EQ(rules, 5u) << css;
  const auto json = nlohmann::json::parse(ReadText(dir / "out" / "folder" / "classic" / "skin.json"));
  EXPECT_NE(json["inputs"].dump().find(R"({"file":"Normal.CUR","name":"normal.cur"})"), std::string::npos) << json["inputs"];
}

// A skin of classic files only is a skin: web/ holds what skinslice writes for it.
TEST(ClassicBatch, ASkinOfClassicFilesOnly) {
  const SkinFiles files = {{"shufrep.bmp", SampleSkin().at("shufrep.bmp")}, {"region.txt", SampleSkin().at("region.txt")}};
  TempDir dir;
  WriteSkinFolder(dir / "coll" / "folder-skin", files);
  WriteBytes(dir / "coll" / "archive-skin.wsz",
             WriteZipWithLibarchive({{"x/shufrep.bmp", files.at("shufrep.bmp")}, {"x/region.txt", files.at("region.txt")}}));
  WriteBytes(dir / "coll" / "text-only.zip", WriteZipWithLibarchive({{"viscolor.txt", Bytes("1,2,3\n")}}));
  const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "-o", "out", "coll"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const auto records = ReadReport(dir / "out");
  ASSERT_EQ(records.size(), 3u);
  for (const auto& record : records) {
    EXPECT_EQ(record["outcome"], "converted") << record.dump();
    EXPECT_EQ(WarningCodes(record), std::vector<std::string>{"no-sheet"}) << record.dump();
  }
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(records[1], dir / "out", files));  // folder-skin
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(records[0], dir / "out", files));  // archive-skin
  EXPECT_EQ(NamesIn(dir / "out" / "folder-skin" / "classic"),
            (std::set<std::string>{"shufrep.png", "classic.css", "window-main.png", "shapes.css", "skin.json"}));
  EXPECT_EQ(records[1]["classic_files"], 5);
  EXPECT_EQ(NamesIn(dir / "out" / "text-only" / "classic"), (std::set<std::string>{"classic.css", "skin.json"}));
}

TEST(ClassicBatch, NoClassicLeavesItOut) {
  TempDir dir;
  WriteSkinFolder(dir / "skin", SampleSkin());
  const nlohmann::json record = RunOnFolder(dir, {"--no-classic"});
  EXPECT_EQ(record["outcome"], "converted");
  EXPECT_EQ(record["classic_files"], 0);
  // The folder's own skin.json (which says so) beside web/.
  EXPECT_EQ(NamesIn(dir / "out" / "skin"), (std::set<std::string>{"skin.json", "web"}));
  EXPECT_EQ(nlohmann::json::parse(ReadText(dir / "out" / "skin" / "skin.json"))["options"]["classic"], false);
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, dir / "out", SampleSkin()));

  // A skin of classic files only is still a skin, with web/ alone.
  TempDir classic_only;
  WriteSkinFolder(classic_only / "skin", {{"main.bmp", SampleSkin().at("main.bmp")}});
  const nlohmann::json only = RunOnFolder(classic_only, {"--no-classic"});
  EXPECT_EQ(only["outcome"], "converted");
  EXPECT_EQ(NamesIn(classic_only / "out" / "skin"), (std::set<std::string>{"skin.json", "web"}));
}

TEST(ClassicBatch, TheSampleSkinGivesEveryClassicFile) {
  TempDir dir;
  WriteSkinFolder(dir / "skin", SampleSkin());
  const nlohmann::json record = RunOnFolder(dir);
  EXPECT_EQ(record["outcome"], "converted");
  EXPECT_EQ(record["warnings"], nlohmann::json::array());
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, dir / "out", SampleSkin()));
  const std::set<std::string> expected = {
      "main.png",    "titlebar.png", "cbuttons.png", "shufrep.png",     "posbar.png",      "volume.png",
      "balance.png", "monoster.png", "playpaus.png", "numbers.png",     "nums_ex.png",     "text.png",
      "eqmain.png",  "eq_ex.png",    "genex.png",    "pledit.png",      "classic.css",     "window-main.png",
      "window-equalizer.png",        "shapes.css",   "skin.json"};
  EXPECT_EQ(NamesIn(dir / "out" / "skin" / "classic"), expected);
  EXPECT_EQ(record["classic_files"], expected.size());
  // Every input file is listed, the six of web/ first.
  const auto json = nlohmann::json::parse(ReadText(dir / "out" / "skin" / "classic" / "skin.json"));
  std::vector<std::string> listed;
  for (const auto& input : json["inputs"]) listed.push_back(input["name"]);
  EXPECT_EQ(listed, (std::vector<std::string>{"gen.bmp",      "pledit.bmp",  "video.bmp",   "mb.bmp",       "avs.bmp",
                                              "pledit.txt",   "main.bmp",    "titlebar.bmp", "cbuttons.bmp", "shufrep.bmp",
                                              "posbar.bmp",   "volume.bmp",  "balance.bmp", "monoster.bmp", "playpaus.bmp",
                                              "numbers.bmp",  "nums_ex.bmp", "text.bmp",    "eqmain.bmp",   "eq_ex.bmp",
                                              "genex.bmp",    "viscolor.txt", "region.txt"}));
}

// What every PNG file of classic/ shows, whatever compresses it: the decoded pixels (libpng) of
// the sample skin with region.txt and two cursors, against digests committed in
// tests/golden/sample-skin-classic-pixels.sha256, made with zlib's stream before classic/ had a
// compressor of its own. Each digest covers the width, the height and every pixel as 0xAARRGGBB.
TEST(ClassicBatch, EveryPngShowsThePixelsItShowedBefore) {
  TempDir dir;
  WriteSkinFolder(dir / "skin", SampleSkin());
  Put(dir / "skin" / "normal.cur", CursorFileBytes(PatternCursor(32, 32, 4)));
  Put(dir / "skin" / "eqslid.cur", CursorFileBytes(PatternCursor(12, 10, 24)));
  const nlohmann::json record = RunOnFolder(dir);
  ASSERT_EQ(record["outcome"], "converted");
  const fs::path classic = dir / "out" / "skin" / "classic";
  std::map<std::string, std::string> digests;  // by path, as the golden file lists them
  for (const auto& entry : fs::recursive_directory_iterator(classic)) {
    if (entry.path().extension() != ".png") continue;
    const std::vector<uint8_t> bytes = ReadBytes(entry.path());
    const DecodedPng png = DecodePng(bytes);
    std::string pixels = std::to_string(png.width) + "x" + std::to_string(png.height) + ":";
    for (uint32_t argb : DecodePngArgb(bytes)) {
      for (int shift : {24, 16, 8, 0}) pixels += static_cast<char>(argb >> shift);
    }
    digests[fs::relative(entry.path(), classic).generic_string()] = Sha256Hex(pixels);
  }
  std::string actual;
  for (const auto& [path, digest] : digests) actual += digest + "  " + path + "\n";
  EXPECT_EQ(actual, ReadText(SourceDirectory() / "tests" / "golden" / "sample-skin-classic-pixels.sha256"));
}

// The module that shows the classic windows in a page: OUTDIR/assets/ once, without --gallery too,
// the repository's files byte for byte; no skin takes the name assets; none with --no-classic;
// an OUTDIR where assets/ cannot be made ends the batch naming it, writing nothing through a link.
TEST(ClassicBatch, TheModuleIsWrittenOncePerOutdir) {
  TempDir dir;
  WriteSkinFolder(dir / "skin", SampleSkin());
  // Another skin than the first, so that it is no duplicate of it.
  SkinFiles other = SampleSkin();
  other["pledit.txt"].push_back('\n');
  WriteSkinFolder(dir / "assets", other);
  const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "-o", "out", "skin", "assets"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(NamesIn(dir / "out"), (std::set<std::string>{"report.jsonl", "assets", "assets-2", "skin"}));
  EXPECT_EQ(NamesIn(dir / "out" / "assets"), (std::set<std::string>{"skin-windows.js", "skin-windows-global.js"}));
  for (const char* file : {"skin-windows.js", "skin-windows-global.js"}) {
    EXPECT_EQ(ReadBytes(dir / "out" / "assets" / file), ReadBytes(ModuleDirectory() / file)) << file;
  }
  EXPECT_EQ(NamesIn(dir / "out" / "skin"), (std::set<std::string>{"classic", "skin.json", "web"}));

  TempDir without;
  WriteSkinFolder(without / "skin", SampleSkin());
  RunOnFolder(without, {"--no-classic"});
  EXPECT_EQ(NamesIn(without / "out"), (std::set<std::string>{"report.jsonl", "skin"}));

  struct Case {
    const char* what;
    std::function<void(const fs::path& outdir, const fs::path& elsewhere)> prepare;
    std::string path;  // under OUTDIR
    std::string why;
  };
  const Case cases[] = {
      {"a file at assets", [](const fs::path& o, const fs::path&) { WriteText(o / "assets", "x"); }, "assets",
       "It is a link or a file, not a folder"},
      {"a link at the module", [](const fs::path& o, const fs::path& e) {
         fs::create_directories(o / "assets");
         fs::create_symlink(e / "m.js", o / "assets" / "skin-windows.js");
       },
       "assets/skin-windows.js", "It is a symbolic link"},
      {"a folder at its script form",
       [](const fs::path& o, const fs::path&) { fs::create_directories(o / "assets" / "skin-windows-global.js"); },
       "assets/skin-windows-global.js", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir failing;
    WriteSkinFolder(failing / "skin", SampleSkin());
    const fs::path outdir = failing / "out";
    const fs::path elsewhere = failing / "elsewhere";
    fs::create_directories(outdir);
    fs::create_directories(elsewhere);
    c.prepare(outdir, elsewhere);
    const RunResult failed = RunSkinsliceBatch(failing.Path(), {"-q", "-o", outdir.string(), "skin"});
    EXPECT_EQ(failed.exit_status, 2);
    const std::string message = "skinslice-batch: cannot write the module \"" + (outdir / c.path).string() + "\": " + c.why;
    EXPECT_TRUE(failed.standard_error.starts_with(message)) << failed.standard_error;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written through a link";
  }
}

// classic/ and its files get the rights the umask leaves, as web/ and its files do.
TEST(ClassicBatch, RightsFollowTheUmask) {
  TempDir dir;
  WriteSkinFolder(dir / "skin", SampleSkin());
  const mode_t previous = ::umask(077);
  const nlohmann::json record = RunOnFolder(dir);
  ::umask(previous);
  EXPECT_EQ(record["outcome"], "converted");
  const auto mode = [](const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  };
  const fs::path classic = dir / "out" / "skin" / "classic";
  EXPECT_EQ(mode(classic), 0700u);
  for (const auto& entry : fs::directory_iterator(classic)) EXPECT_EQ(mode(entry.path()), 0600u) << entry.path();
}

// A file that cannot be written fails the skin naming it, as in web/; a link in place of classic/
// is refused and its target left as it was.
// classic.css cannot be created, as when a folder stands at its name (the skin's folder is made
// anew by each run, so the fault is injected).
int ClassicCssIsAFolder(int dir, const char* name, int flags, mode_t mode) {
  if (std::string_view(name) == "classic.css") {
    errno = EISDIR;
    return -1;
  }
  return ::openat(dir, name, flags, mode);
}

TEST(ClassicBatch, FailuresToWriteClassicFailTheSkin) {
  TempDir dir;
  WriteSkinFolder(dir / "skin", SampleSkin());
  batch::BatchOptions options;
  options.inputs = {(dir / "skin").string()};
  options.output = (dir / "out").string();
  options.quiet = true;
  {
    const ScopedSysHooks hooks(ScopedSysHooks::With(&ClassicCssIsAFolder, nullptr, nullptr));
    EXPECT_EQ(batch::RunBatch(options), batch::kSomeNotConverted);
  }
  const nlohmann::json record = ReadReport(dir / "out").at(0);
  EXPECT_EQ(record["outcome"], "failed");
  ASSERT_TRUE(record["error"].is_object());
  EXPECT_EQ(record["error"]["file"], "classic/classic.css");
  EXPECT_EQ(record["error"]["class"], "EInOutError");

  TempDir linked;
  WriteSkinFolder(linked / "skin", SampleSkin());
  fs::create_directories(linked / "target");
  fs::create_directories(linked / "out" / "skin");
  fs::create_directory_symlink(linked / "target", linked / "out" / "skin" / "classic");
  const nlohmann::json refused = RunOnFolder(linked);
  EXPECT_EQ(refused["outcome"], "failed");
  EXPECT_EQ(refused["error"]["class"], "EOutputFolderError");
  EXPECT_TRUE(fs::is_empty(linked / "target"));
}

// The warnings of small sheets, exactly: the names of at most six sprites, "..." only after a
// seventh; a sheet one row short of its thumbs; a sheet of 0 x 0 pixels does not read, and the
// skin converts without it.
TEST(ClassicBatch, SmallSheetWarningsNameTheirSprites) {
  const std::string six = "cbuttons_prev_pressed, cbuttons_play_pressed, cbuttons_pause_pressed, cbuttons_stop_pressed, "
                          "cbuttons_next_pressed";
  const struct {
    const char* name;
    std::map<std::string, BmpPicture> sheets;
    std::vector<std::vector<std::string>> warnings;  // code, file, message
  } cases[] = {
      {"six sprites outside, one outside, one row short, 0 x 0",
       {{"cbuttons.bmp", Picture(136, 18, 9)}, {"playpaus.bmp", Picture(41, 9, 5)}, {"volume.bmp", Picture(68, 432, 9)},
        {"text.bmp", Picture(0, 0, 1)}, {"posbar.bmp", Picture(307, 10, 9)}},
       {{"sheet-smaller-than-layout", "cbuttons.bmp",
         "cbuttons.bmp is 136 x 18: 6 sprites reach outside it (" + six +
             ", cbuttons_eject_pressed); those parts are transparent"},
        {"sheet-smaller-than-layout", "volume.bmp",
         "volume.bmp is 68 x 432: 2 sprites reach outside it (volume_thumb, volume_thumb_pressed); those parts are "
         "transparent"},
        {"sheet-smaller-than-layout", "playpaus.bmp",
         "playpaus.bmp is 41 x 9: 1 sprite reaches outside it (playpaus_work_on); those parts are transparent"},
        {"classic-file-unreadable", "text.bmp", "the sheet is 0 x 0: no pixels"}}},
      {"seven sprites outside; sheets of exactly their layout's size",
       {{"cbuttons.bmp", Picture(135, 18, 9)}, {"volume.bmp", Picture(68, 433, 9)}, {"playpaus.bmp", Picture(42, 9, 5)}},
       {{"sheet-smaller-than-layout", "cbuttons.bmp",
         "cbuttons.bmp is 135 x 18: 7 sprites reach outside it (" + six + ", cbuttons_eject, ...); those parts are "
         "transparent"}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& [file, picture] : c.sheets) Put(dir / "skin" / file, WriteBmp(picture));
    const nlohmann::json record = RunOnFolder(dir);
    EXPECT_EQ(record["outcome"], "converted") << c.name;
    std::vector<std::vector<std::string>> warnings;
    for (const auto& warning : record["warnings"]) {
      if (warning["code"] == "no-sheet") continue;  // web/'s, for want of gen.bmp and the others
      warnings.push_back({warning["code"], warning["file"], warning["message"]});
    }
    EXPECT_EQ(warnings, c.warnings) << c.name << ": " << record.dump();
    // The sheets that read are written and have their sprites; the 0 x 0 one neither.
    const fs::path classic = dir / "out" / "skin" / "classic";
    const std::string css = ReadText(classic / "classic.css");
    for (const auto& [file, picture] : c.sheets) {
      const std::string stem = file.substr(0, file.find('.'));
      const bool reads = picture.width > 0;
      EXPECT_EQ(fs::exists(classic / (stem + ".png")), reads) << c.name << ": " << file;
      EXPECT_EQ(css.find(".skin_" + stem + "_") != std::string::npos, reads) << c.name << ": " << file;
    }
  }
}

// skin.json's genex colours are genex.bmp's own pixels (every other pixel of its top row from
// x 48), whatever the other sheets hold there; without genex.bmp there are none.
TEST(ClassicBatch, GenexColoursComeFromGenexAlone) {
  BmpPicture genex{112, 3, {}};
  for (int32_t y = 0; y < genex.height; ++y) {
    for (int32_t x = 0; x < genex.width; ++x) {
      genex.pixels.push_back(y == 0 && x >= 48 && x % 2 == 0 ? 0xC00000u + static_cast<uint32_t>(x) * 0x0103u
                                                              : 0x00F0F0u);
    }
  }
  for (const bool with_genex : {true, false}) {
    TempDir dir;
    SkinFiles files = SampleSkin();
    files.erase("genex.bmp");
    if (with_genex) files["genex.bmp"] = WriteBmp(genex);
    WriteSkinFolder(dir / "skin", files);
    const nlohmann::json record = RunOnFolder(dir);
    EXPECT_EQ(record["outcome"], "converted");
    const auto json = nlohmann::json::parse(ReadText(dir / "out" / "skin" / "classic" / "skin.json"));
    if (!with_genex) {
      EXPECT_TRUE(json["genex_colors"].is_null()) << json["genex_colors"];
      continue;
    }
    ASSERT_TRUE(json["genex_colors"].is_object()) << json["genex_colors"];
    EXPECT_EQ(json["genex_colors"].size(), classic::kGenexColorCount);
    for (size_t i = 0; i < classic::kGenexColorCount; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06X", genex.At(48 + 2 * static_cast<int32_t>(i), 0));
      EXPECT_EQ(json["genex_colors"][std::string(classic::kGenexColorNames[i])], hex) << classic::kGenexColorNames[i];
    }
  }
}

}  // namespace
}  // namespace skinslice::test::batch_classic_test
