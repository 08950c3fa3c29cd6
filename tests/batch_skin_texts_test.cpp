// The texts a skin's maker wrote into it: decoding (UTF-8, Windows-1252, line ends, control
// characters), which names are texts, the bounds, and skinslice-batch keeping them in skin.json
// from archives and folders, in their order, without the files the player reads, and leaving
// them out with --no-texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/skin_text_files.h"
#include "batch/text_decoding.h"
#include "support/batch/batch_fixtures.h"
#include "support/batch/zip_builder.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_skin_texts_test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Test bytes with a NUL inside must come as a std::string of explicit length. A plain literal
// converts to a string_view that ends at the first NUL.
std::vector<uint8_t> B(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// truncated says that the reader stopped before the end of the file. Only then may an unfinished
// last character be dropped instead of counting as proof that the text is not UTF-8.
struct DecodeCase {
  std::string name;
  std::string bytes;
  bool truncated;
  std::string expected;  // UTF-8
};

// Expected texts written from the encodings' tables, not from the decoder.
const std::vector<DecodeCase>& DecodeCases() {
  // One invalid sequence makes the whole text Windows-1252, not just the bad bytes. For example 68
  // C3 A9 E2 82 is "hé" when truncated, as the tail may be half a character, but "hÃ©â‚" when
  // whole. With FF in place of C3 A9 the text fails before its tail, so truncated does not help
  // and the tail is kept as "â‚".
  static const std::vector<DecodeCase> cases = {
      {"empty", "", false, ""},
      {"ascii", "plain text", false, "plain text"},
      {"utf8", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xB5", false, "héllo € 🎵"},
      {"utf8 with bom", "\xEF\xBB\xBF" "caf\xC3\xA9", false, "café"},
      {"bom alone", "\xEF\xBB\xBF", false, ""},
      // Every byte 0x80-0x9F, then a Latin-1 letter: the five unassigned ones become U+FFFD.
      {"windows-1252 high bytes",
       std::string("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
                   "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F\xE9", 33),
       false, "€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFDŽ\uFFFD\uFFFD‘’“”•–—˜™š›œ\uFFFDžŸé"},
      {"windows-1252 letters", "Caf\xE9 \xAB\xBB \xFF", false, "Café «» ÿ"},
      {"line ends", "a\r\nb\rc\nd\r\r\ne\n\r", false, "a\nb\nc\nd\n\ne\n\n"},
      {"control bytes", std::string("a\0b\x07" "c\td\x1B\x7F" "e\x0C", 11), false, "abc\tde"},
      // U+0085 (a C1 control) dropped, U+00A0 kept.
      {"utf8 c1 controls", "a\xC2\x85" "b\xC2\x9F" "c\xC2\xA0" "d", false, "abc\u00A0d"},
      {"windows-1252 with controls and crlf", "\xE9\x01\x7F\r\n\x93q\x94", false, "é\n“q”"},
      {"overlong is not utf8", "\xC0\xAF", false, "À¯"},
      {"surrogate is not utf8", "\xED\xA0\x80", false, "í\u00A0€"},
      {"past U+10FFFF is not utf8", "\xF4\x90\x80\x80", false, "ô\uFFFD€€"},
      // A file read only in part may end inside a character.
      {"cut inside a character", "h\xC3\xA9\xE2\x82", true, "hé"},
      {"same bytes whole", "h\xC3\xA9\xE2\x82", false, "hÃ©â‚"},
      {"cut after a bad byte", "h\xFF\xE2\x82", true, "hÿâ‚"},
  };
  return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. Without it a failure would dump the struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeSkinTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSkinTextTest, DecodesAsTheEncodingSays) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(batch::DecodeSkinText(B(c.bytes), c.truncated), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeSkinTextTest, ::testing::ValuesIn(DecodeCases()), CaseName<DecodeCase>);

TEST(CutAtCharacter, NeverSplitsACharacter) {
  const std::string text = "aé€";  // 1 + 2 + 3 bytes
  // The index is the limit and the value is the length kept. A limit of 2 falls inside é and goes
  // back to 1, limits 4 and 5 fall inside € and go back to 3, and 7 is past the end and gives the
  // full 6.
  const std::vector<size_t> expected = {0, 1, 1, 3, 3, 3, 6, 6};
  for (size_t max = 0; max < expected.size(); ++max) EXPECT_EQ(batch::CutAtCharacter(text, max), expected[max]) << max;
}

TEST(IsSkinTextName, TakesTextsButNoFileThePlayerReads) {
  // Case is ignored, and a readme needs no extension or may have an unusual one, such as
  // "ReadMe.1st".
  for (const char* name : {"readme", "README.TXT", "ReadMe.1st", "readme.md", "read me.txt", "file_id.diz",
                           "FILE_ID.DIZ", "info.nfo", "notes.me", "Author.Txt", "readme.htm"}) {
    EXPECT_TRUE(batch::IsSkinTextName(name)) << name;
  }
  // The player's own text files are refused in any case, and .doc is refused even for a readme. A
  // bare ".txt" has no name before its extension, and in "notes.txt.bak" only the last extension
  // counts.
  for (const char* name : {"pledit.txt", "PLEDIT.TXT", "viscolor.txt", "VisColor.TXT", "region.txt", "Region.txt",
                           "readme.doc", "manual.DOC", "main.bmp", ".txt", "txt", "skin.ini", "notes.txt.bak"}) {
    EXPECT_FALSE(batch::IsSkinTextName(name)) << name;
  }
}

TEST(SkinTextList, CutsALongTextAtACharacter) {
  batch::SkinTextList list;
  std::string text = "a";
  // The leading "a" puts the start of every é at an odd offset. The one at 65,535 would end past
  // the limit, so the cut falls back by one byte, to kMaxTextBytes - 1.
  for (int i = 0; i < 40000; ++i) text += "é";  // 80,001 bytes: byte 65,536 is inside an é
  list.Add("long.txt", B(text), false);
  ASSERT_EQ(list.Texts().size(), 1u);
  const batch::SkinText& kept = list.Texts()[0];
  EXPECT_EQ(kept.file, "long.txt");
  EXPECT_TRUE(kept.cut);
  EXPECT_EQ(kept.text.size(), batch::kMaxTextBytes - 1);
  EXPECT_EQ(kept.text, text.substr(0, batch::kMaxTextBytes - 1));
}

// Both texts are far below the size limit, so the flag can only come from the third argument of
// Add.
TEST(SkinTextList, ATextReadInPartIsCut) {
  batch::SkinTextList list;
  list.Add("start.txt", B("short"), true);
  list.Add("whole.txt", B("short"), false);
  ASSERT_EQ(list.Texts().size(), 2u);
  EXPECT_TRUE(list.Texts()[0].cut);
  EXPECT_FALSE(list.Texts()[1].cut);
}

TEST(SkinTextList, BoundsTheSkinsTotal) {
  batch::SkinTextList list;
  // 60,000 bytes is below the limit for a single text, so any cut seen here comes from the skin's
  // total.
  const std::string text(60000, 'x');
  for (int i = 0; i < 6; ++i) list.Add("t" + std::to_string(i) + ".txt", B(text), false);
  const auto& texts = list.Texts();
  ASSERT_EQ(texts.size(), 5u);  // the fifth reaches the bound, the sixth is left out
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(texts[i].text, text);
    EXPECT_FALSE(texts[i].cut);
  }
  // Four whole texts use 240,000 bytes, and the fifth gets only what is left of kMaxSkinTextBytes.
  EXPECT_EQ(texts[4].text.size(), batch::kMaxSkinTextBytes - 4 * text.size());
  EXPECT_TRUE(texts[4].cut);
  // Once the total is used up, the list itself reports that further texts would be of no use.
  EXPECT_FALSE(list.WantsMore());
}

TEST(SkinTextList, BoundsTheCount) {
  batch::SkinTextList list;
  // One-byte texts keep the byte total out of play, so the count is what stops the list. The names
  // are the indexes, which shows that the first texts are kept and the later ones dropped.
  for (size_t i = 0; i < batch::kMaxSkinTexts + 5; ++i) list.Add(std::to_string(i) + ".txt", B("x"), false);
  EXPECT_EQ(list.Texts().size(), batch::kMaxSkinTexts);
  EXPECT_EQ(list.Texts().back().file, std::to_string(batch::kMaxSkinTexts - 1) + ".txt");
}

// ---- skinslice-batch ---------------------------------------------------------------------------

Json ReadJson(const fs::path& file) { return Json::parse(ReadText(file)); }

// The texts of skin.json as (file, text, cut) rows, to compare whole.
using Rows_ = std::vector<std::tuple<std::string, std::string, bool>>;
Rows_ Rows(const Json& texts) {
  Rows_ rows;
  // A row without "cut" counts as whole, since the key is written only for a cut text. at() throws
  // when file or text is missing, so a malformed entry fails the test instead of comparing as
  // empty.
  for (const Json& text : texts) rows.emplace_back(text.at("file"), text.at("text"), text.value("cut", false));
  return rows;
}

// Far above kMaxTextBytes, so the file_id.diz that holds it has to be cut.
const std::string kLongText(300000, 'L');

// The sample skin in Skin/ with texts around it, in an archive order that is not the names'.
std::vector<ZipItem> ArchiveWithTexts() {
  std::vector<ZipItem> items;
  items.push_back({"top.nfo", B("beside the skin's folder: not the skin's")});
  for (const auto& [name, bytes] : Sample()) {
    items.push_back({"Skin/" + name, bytes});
    // Placed among the sheets so that texts are not simply a block at the end of the archive. Its
    // bytes are Windows-1252 with both CR LF and a lone CR, so decoding is checked through the
    // whole program.
    if (name == "gen.bmp") items.push_back({"Skin/Readme.txt", B("Caf\xE9 \x93skin\x94\r\nby me\r")});
  }
  items.push_back({"Skin/VISCOLOR.TXT", B("0,0,0\n")});
  items.push_back({"Skin/region.txt", B("[Normal]\n")});
  // A byte order mark and a control byte, both of which must be gone from the kept text, leaving
  // "zé" and a line feed.
  items.push_back({"Skin/zz.txt", B("\xEF\xBB\xBFz\xC3\xA9\x01\n")});
  items.push_back({"Skin/manual.doc", B("binary")});
  items.push_back({"Skin/sub/notes.txt", B("deeper: not the skin's folder")});
  items.push_back({"Skin/aa.txt", B("first by name, last in the archive")});
  items.push_back({"Skin/file_id.diz", B(kLongText)});
  return items;
}

// What ArchiveWithTexts must yield. zz.txt comes before aa.txt because archive order counts, and
// names keep their "Skin/" prefix. The nfo beside the folder, the deeper notes, the doc and the
// player's two files have no row. Several tests share these rows, so a change to the archive's
// texts must be matched here.
const Rows_& ArchiveRows() {
  static const Rows_ rows = {{"Skin/Readme.txt", "Café “skin”\nby me\n", false},
                             {"Skin/zz.txt", "zé\n", false},
                             {"Skin/aa.txt", "first by name, last in the archive", false},
                             {"Skin/file_id.diz", std::string(batch::kMaxTextBytes, 'L'), true}};
  return rows;
}

TEST(BatchTexts, AnArchiveKeepsItsTextsInArchiveOrder) {
  TempDir root;
  WriteBytes(root / "skin.wsz", WriteZipWithLibarchive(ArchiveWithTexts()));
  // The paths are relative to the directory given first, so the output lands in root / "out".
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const Json folder = ReadJson(root / "out" / "skin" / "skin.json");
  EXPECT_EQ(folder["options"]["texts"], true);
  EXPECT_EQ(Rows(folder["texts"]), ArchiveRows());
  // Only a cut text says so.
  EXPECT_FALSE(folder["texts"][0].contains("cut"));
  // The report does not carry them.
  const Json record = ReadReport(root / "out").at(0);
  EXPECT_FALSE(record.contains("texts"));
  // Searches the raw report for words from Readme.txt, which would catch the text under any key,
  // not just "texts".
  EXPECT_EQ(ReadText(root / "out" / "report.jsonl").find("by me"), std::string::npos);
}

// An entry marked encrypted cannot be read: that text is left out, the skin and the texts after
// it are not.
TEST(BatchTexts, ATextThatCannotBeReadIsLeftOut) {
  // The locked text goes first, so that index 0 of the header lists below is its entry and a
  // readable text follows it.
  std::vector<ZipItem> items = {{"readme.txt", B("locked")}, {"notes.txt", B("open")}};
  for (const auto& [name, bytes] : Sample({"gen.bmp", "pledit.txt"})) items.push_back({name, bytes});
  PlainZip zip = WritePlainZip(items, ZipMethod::kStore);
  // A ZIP entry has its flags twice, in its local header and in the central directory. Both are
  // patched so that the entry is encrypted whichever of them a reader goes by.
  PatchU16(zip.bytes, zip.local_headers[0] + kLocalFlagsField, 1);  // bit 0: encrypted
  PatchU16(zip.bytes, zip.central_headers[0] + kCentralFlagsField, 1);
  TempDir root;
  WriteBytes(root / "skin.wsz", zip.bytes);
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(Rows(ReadJson(root / "out" / "skin" / "skin.json")["texts"]), (Rows_{{"notes.txt", "open", false}}));
}

TEST(BatchTexts, AFolderKeepsTheTextsAtItsTopInByteOrder) {
  TempDir root;
  WriteSkinFolder(root / "skin", Sample({"gen.bmp", "pledit.txt"}));
  // The files are made in an order that differs from the expected one, so the result has to come
  // from sorting.
  WriteText(root / "skin" / "zz.txt", "z\r\n");
  WriteText(root / "skin" / "Readme", "R");
  WriteText(root / "skin" / "aa.nfo", "a");
  WriteText(root / "skin" / "viscolor.txt", "0,0,0\n");
  WriteText(root / "skin" / "Region.txt", "[Normal]\n");
  fs::create_directories(root / "skin" / "sub");
  WriteText(root / "skin" / "sub" / "notes.txt", "deeper");
  fs::create_directories(root / "skin" / "folder.txt");  // a folder named like a text
  WriteText(root / "private", "not the skin's");
  fs::create_symlink(root / "private", root / "skin" / "linked.txt");  // a link is never followed
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const Json folder = ReadJson(root / "out" / "skin" / "skin.json");
  // Byte order puts capitals first: "R" is 0x52 and "a" is 0x61. Names are relative to the skin's
  // folder, so they have no prefix, unlike those from an archive.
  EXPECT_EQ(Rows(folder["texts"]), (Rows_{{"Readme", "R", false}, {"aa.nfo", "a", false}, {"zz.txt", "z\n", false}}));
}

TEST(BatchTexts, ASkinWithoutTextsHasAnEmptyList) {
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample()));
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  // The key must be there with an empty array. A missing key would read as null here and fail the
  // comparison.
  EXPECT_EQ(ReadJson(root / "out" / "skin" / "skin.json")["texts"], Json::array());
}

TEST(BatchTexts, NoTextsLeavesThemOut) {
  TempDir root;
  WriteBytes(root / "skin.wsz", WriteZipWithLibarchive(ArchiveWithTexts()));
  WriteSkinFolder(root / "folder", Sample({"gen.bmp"}));
  WriteText(root / "folder" / "readme.txt", "text");
  // An archive and a folder go into the same run, because the option has to hold for both kinds of
  // input.
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "--no-texts", "-o", "out", "skin.wsz", "folder"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  for (const char* name : {"skin", "folder"}) {
    const Json folder = ReadJson(root / "out" / name / "skin.json");
    EXPECT_EQ(folder["texts"], Json::array()) << name;
    // The option is recorded in skin.json, so an empty list made by --no-texts can be told from a
    // skin that has no texts.
    EXPECT_EQ(folder["options"]["texts"], false) << name;
  }
  // The option changes the output: a run without it converts again, and keeps the texts.
  const RunResult again = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz", "folder"});
  ASSERT_EQ(again.exit_status, 0) << again.standard_error;
  // Output made with --no-texts must not be taken over by a run without it, or the texts would
  // stay missing for good.
  EXPECT_EQ(ReadReport(root / "out").at(0)["reused"], false);
  EXPECT_EQ(Rows(ReadJson(root / "out" / "skin" / "skin.json")["texts"]), ArchiveRows());
}

TEST(BatchTexts, AReusedFolderKeepsItsTexts) {
  TempDir root;
  WriteBytes(root / "skin.wsz", WriteZipWithLibarchive(ArchiveWithTexts()));
  // Both runs have the same arguments, as a changed option would lead to a new conversion and
  // nothing would be reused.
  for (int run = 0; run < 2; ++run) {
    const RunResult result = RunSkinsliceBatch(root.Path(), {"-q", "--gallery", "-o", "out", "skin.wsz"});
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
  }
  // Without this check the test would also pass if the second run had simply converted the skin
  // again.
  EXPECT_EQ(ReadReport(root / "out").at(0)["reused"], true);
  EXPECT_EQ(Rows(ReadJson(root / "out" / "skin" / "skin.json")["texts"]), ArchiveRows());
  // The page, written again for the kept folder, shows the texts read back from skin.json.
  EXPECT_NE(ReadText(root / "out" / "skin" / "index.html").find("Café “skin”\\nby me\\n"), std::string::npos);
}

}  // namespace
}  // namespace skinslice::test::batch_skin_texts_test
