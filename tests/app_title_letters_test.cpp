// The letter scan and the letter stylesheet: in process on hand-built bitmaps, and through the
// built program for the failures that end a run.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/conversion.h"
#include "app/title_letters.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "platform/exceptions.h"
#include "support/bmp_writer.h"
#include "support/png_decode.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::app_title_letters_test {
namespace {

namespace fs = std::filesystem;

// Letters end only at this exact 32-bit value, fourth byte 0 included; the same colour with
// another fourth byte counts as letter art.
constexpr uint32_t kSeparator = 0x00FF00FF;

// A pixel that is never the separator and differs at every position of a small sheet.
uint32_t Background(int32_t x, int32_t y) {
  // Bits 16 to 23 stay within 0x10 to 0x4F, so they never reach the separator's 0xFF. Column 300
  // of row 70 gives 0x00162C01: 70 % 64 = 6, 300 & 0xFF = 0x2C, 300 >> 8 = 1. Rows 64 apart share
  // their values, but the seven rows of one letter all differ.
  return 0x00100000u + (static_cast<uint32_t>(y % 64) << 16) + (static_cast<uint32_t>(x & 0xFF) << 8) +
         static_cast<uint32_t>(x >> 8);
}

// A picture whose letter row `row` has the separator at column 0 and after letters of the
// given widths; every other pixel is a background pixel.
BmpPicture LetterSheet(int32_t width, int32_t height, int32_t row, const std::vector<int32_t>& letter_widths) {
  BmpPicture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) picture.pixels[static_cast<size_t>(y) * width + x] = Background(x, y);
  }
  // x is the column of the last separator written; each step passes w letter columns and lands on
  // the next one. Widths 5 and 3 give columns 0, 6 and 10, and a width of 0 puts two separators
  // side by side. The caller must keep the sum of all w + 1 below the sheet's width, since nothing
  // here stops a write from running into the next row or past the vector.
  int32_t x = 0;
  picture.pixels[static_cast<size_t>(row) * width] = kSeparator;
  for (const int32_t w : letter_widths) {
    x += w + 1;
    picture.pixels[static_cast<size_t>(row) * width + x] = kSeparator;
  }
  return picture;
}

// Copies all 32 bits of a pixel, so a fourth byte set by a test reaches the scan unchanged.
TBitmap ToBitmap(const BmpPicture& picture) {
  TBitmap bitmap;
  bitmap.SetSize(picture.width, picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) bitmap.ScanLine(y)[x] = picture.At(x, y);
  }
  return bitmap;
}

// A working folder with web/ in it, the program's working directory while it lives.
class LetterRowTest : public ::testing::Test {
protected:
  fs::path Web() const { return dir_.Path() / "web"; }
  // A conversion that writes into web/.
  Conversion& Converter() { return run_; }

  // The order of these members matters, as they are initialised from top to bottom: the folder
  // exists before it becomes the working directory, source_ is taken from that directory, and run_
  // needs both source_ and output_. Destruction goes the other way, so the working directory is
  // given up before its folder.
  TempDir dir_;
  ScopedWorkingDirectory cwd_{dir_.Path()};
  const FolderSource source_ = FolderSource::WorkingDirectory();
  // Built by a lambda so that web/ is created before it is opened; Web() can be called here
  // because dir_ is already initialised.
  const OutputFolder output_ = [this] {
    fs::create_directory(Web());
    return OutputFolder::Open(Web().string());
  }();
  Conversion run_{source_, output_, nullptr};
};

// Separators then stand in the even columns 0 to 52 and letter i in column 1 + 2i, so a sheet
// needs at least 53 columns.
const std::vector<int32_t> kOnes(26, 1);

TEST_F(LetterRowTest, SeparatorsAt0And6And10GiveWidths5And3) {
  std::vector<int32_t> layout = {5, 3};
  layout.insert(layout.end(), 24, 1);
  const BmpPicture picture = LetterSheet(80, 100, 88, layout);
  // The separators stand in columns 0, 6 and 10 as laid out.
  ASSERT_EQ(picture.At(6, 88), kSeparator);
  ASSERT_EQ(picture.At(10, 88), kSeparator);

  TIntegerDynArray widths;
  CutLetterRow(Converter(), ToBitmap(picture), 88, "gen_la", widths);
  EXPECT_EQ(widths, layout);
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_a.png", picture, 1, 88, 5, 7));
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_b.png", picture, 7, 88, 3, 7));
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_c.png", picture, 11, 88, 1, 7));
  // "z" comes 23 letters after "c", and each one-pixel letter takes two columns with its
  // separator: 11 + 46 = column 57.
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_z.png", picture, 11 + 2 * 23, 88, 1, 7));
}

TEST_F(LetterRowTest, SeparatorColourWithAnotherFourthByteDoesNotEndALetter) {
  BmpPicture picture = LetterSheet(60, 100, 96, [] {
    std::vector<int32_t> layout = {5};
    layout.insert(layout.end(), 25, 1);
    return layout;
  }());
  // Fourth bytes vary over the sheet; column 3 holds the separator's colour with another one.
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // Real separators are left alone, because any other fourth byte would stop them from ending a
    // letter.
    if (picture.pixels[i] != kSeparator) picture.pixels[i] |= static_cast<uint32_t>(i % 7) << 24;
  }
  // Column 3 lies inside "a", which covers columns 1 to 5. If the scan compared the colour alone,
  // "a" would end there with width 2 and the later letters would shift.
  picture.pixels[96u * 60 + 3] = kSeparator | 0x01000000;

  TIntegerDynArray widths;
  CutLetterRow(Converter(), ToBitmap(picture), 96, "gen_li", widths);
  ASSERT_EQ(widths.size(), 26u);
  EXPECT_EQ(widths[0], 5);
  EXPECT_EQ(widths[1], 1);
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_li_a.png", picture, 1, 96, 5, 7));
}

TEST_F(LetterRowTest, RowRunningOutOfSeparatorsEndsTheOpenLetterAtTheEdge) {
  // Separators in columns 0, 4 and 9 only: "c" runs from column 10 to the edge at 20.
  const BmpPicture picture = LetterSheet(20, 100, 88, {3, 4});
  // Two older files tell the cases apart: "a" has a width and is overwritten, "z" gets width 0 and
  // must not be touched.
  WriteBytes(Web() / "gen_la_a.png", {'o', 'l', 'd'});
  WriteBytes(Web() / "gen_la_z.png", {'o', 'l', 'd'});

  TIntegerDynArray widths = {99};  // the scan appends to what is there
  CutLetterRow(Converter(), ToBitmap(picture), 88, "gen_la", widths);

  // The 99 that was there, then 26 widths: "a", "b", "c" with 20 - 10 = 10 columns, and a 0 for
  // each of the 23 letters "d" to "z".
  std::vector<int32_t> expected = {99, 3, 4, 10};
  expected.insert(expected.end(), 23, 0);
  EXPECT_EQ(widths, expected);
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_a.png", picture, 1, 88, 3, 7));  // replaced
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_c.png", picture, 10, 88, 10, 7));
  // No file for a letter of width 0; an older one of that name stays as it was.
  for (char letter = 'd'; letter < 'z'; ++letter) {
    EXPECT_FALSE(fs::exists(Web() / (std::string("gen_la_") + letter + ".png"))) << letter;
  }
  EXPECT_EQ(ReadText(Web() / "gen_la_z.png"), "old");
}

// Separators in columns 0, 1 and 4: the empty "a" still takes its place in the widths, so the art
// from column 2 on is named "b" and not "a".
TEST_F(LetterRowTest, SeparatorInColumn1GivesAnEmptyFirstLetter) {
  std::vector<int32_t> layout = {0, 2};
  layout.insert(layout.end(), 24, 1);
  const BmpPicture picture = LetterSheet(60, 100, 88, layout);

  TIntegerDynArray widths;
  CutLetterRow(Converter(), ToBitmap(picture), 88, "gen_la", widths);
  EXPECT_EQ(widths, layout);
  EXPECT_FALSE(fs::exists(Web() / "gen_la_a.png"));
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_b.png", picture, 2, 88, 2, 7));
}

TEST_F(LetterRowTest, LetterReachingBelowTheSheetIsStillSevenRowsHigh) {
  const BmpPicture picture = LetterSheet(60, 92, 88, kOnes);  // rows 88 … 91 only
  TIntegerDynArray widths;
  CutLetterRow(Converter(), ToBitmap(picture), 88, "gen_la", widths);
  // The cut covers rows 88 to 94, of which 92 to 94 lie outside the sheet; the image must not
  // shrink to the four rows that exist.
  EXPECT_TRUE(PngShowsSheetPart(Web() / "gen_la_a.png", picture, 1, 88, 1, 7));
}

TEST_F(LetterRowTest, RowBelowTheSheetFailsBeforeWritingAnything) {
  // The separators go into row 87, the last one, because LetterSheet itself would write past the
  // pixels if given row 88.
  const BmpPicture picture = LetterSheet(60, 88, 87, kOnes);
  TIntegerDynArray widths;
  try {
    CutLetterRow(Converter(), ToBitmap(picture), 88, "gen_la", widths);
    FAIL() << "no error for row 88 of an 88-row sheet";
  } catch (const EInvalidGraphicOperation& error) {
    // The message has no full stop here, while the error report of a whole run shows the same text
    // with one.
    EXPECT_EQ(error.Message(), "Scan line index out of range");
  }
  EXPECT_TRUE(widths.empty());
  EXPECT_TRUE(fs::is_empty(Web()));
}

TEST(LetterStylesheet, HasFiftyTwoLinesInLetterOrder) {
  TIntegerDynArray widths;
  for (int32_t i = 0; i < 26; ++i) widths.push_back(i * 5);  // 0, 5, … 125: one to three digits
  const std::string text = LetterStylesText("gen", widths);
  EXPECT_EQ(text, ExpectedLetterStylesheet("gen", widths));

  std::vector<std::string> lines;
  // Splits at CR LF. The last piece has no separator after it: end is then npos, substr stops at
  // the end of the text and the loop ends. A trailing CR LF would add an empty 53rd line and fail
  // the count below.
  for (size_t start = 0;;) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[0], ".skin_gen_l_a { width: 0px; height: 7px; background-image: url('gen_li_a.png'); }");
  // The two blanks after .skin_gen_tcc belong to the expected text, which is compared byte for
  // byte.
  EXPECT_EQ(lines[1],
            ".skin_gen:hover > .skin_gen_t > .skin_gen_tc > .skin_gen_tcc  > .skin_gen_tccl > .skin_gen_l_a "
            "{ background-image: url('gen_la_a.png'); }");
  EXPECT_EQ(lines[50], ".skin_gen_l_z { width: 125px; height: 7px; background-image: url('gen_li_z.png'); }");
  EXPECT_TRUE(text.ends_with("url('gen_la_z.png'); }"));
  EXPECT_EQ(text.find('\n', text.size() - 3), std::string::npos);
}

TEST(LetterStylesheet, ClassNamesTakeTheStemButImagesStayGen) {
  const TIntegerDynArray widths(26, 4);
  const std::string text = LetterStylesText("mb", widths);
  EXPECT_EQ(text, ExpectedLetterStylesheet("mb", widths));
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            ".skin_mb_l_a { width: 4px; height: 7px; background-image: url('gen_li_a.png'); }");
}

// CutLetterRow appends to its list, so a list may hold more than one row's widths; the 27th entry,
// 77, must not alter the text.
TEST(LetterStylesheet, UsesOnlyTheFirst26Widths) {
  TIntegerDynArray widths(26, 3);
  const std::string expected = ExpectedLetterStylesheet("gen", widths);
  widths.push_back(77);
  EXPECT_EQ(LetterStylesText("gen", widths), expected);
}

TEST_F(LetterRowTest, WriteLetterStylesWritesTheText) {
  const TIntegerDynArray widths(26, 2);
  WriteLetterStyles(Converter(), "gen", widths);
  EXPECT_EQ(ReadText(Web() / "gen_l.css"), ExpectedLetterStylesheet("gen", widths));
}

// Through the program: a gen sheet with the two letter rows laid out differently.

BmpPicture GenSheetWithLetterRows(int32_t height, const std::vector<int32_t>& active,
                                  const std::vector<int32_t>& inactive) {
  // With no letters given, this is plain background but for one separator at the top left corner,
  // far above both letter rows.
  BmpPicture picture = LetterSheet(194, height, 0, {});
  const auto lay_out = [&](int32_t row, const std::vector<int32_t>& layout) {
    // A row the sheet doesn't have is skipped, since LetterSheet would write outside its pixels;
    // this is what lets the short sheets below be built.
    if (row >= height) return;
    // The row is laid out on a sheet of its own and only that row copied over, so laying out row
    // 96 keeps what was put in row 88.
    const BmpPicture with_row = LetterSheet(194, height, row, layout);
    for (int32_t x = 0; x < 194; ++x) picture.pixels[static_cast<size_t>(row) * 194 + x] = with_row.At(x, row);
  };
  lay_out(88, active);
  lay_out(96, inactive);
  return picture;
}

TEST(LetterRowsInARun, StylesheetTakesTheWidthsOfRow88) {
  std::vector<int32_t> active, inactive;
  // The two rows differ from the first letter on: "a" is 1 wide in row 88 and 3 in row 96, "b" 2
  // and 4. No width is 0, so every letter has a file to decode.
  for (int32_t i = 0; i < 26; ++i) {
    active.push_back(1 + i % 5);
    inactive.push_back(1 + (i + 2) % 4);
  }
  TempDir skin;
  WriteBytes(skin / "gen.bmp", WriteBmp(GenSheetWithLetterRows(109, active, inactive)));
  const RunResult run = RunSkinslice(skin.Path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(ReadText(skin / "web" / "gen_l.css"), ExpectedLetterStylesheet("gen", active));
  for (size_t i = 0; i < 26; ++i) {
    EXPECT_EQ(DecodePngFile(skin / "web" / LetterFileNames("gen_la")[i]).width, static_cast<uint32_t>(active[i]));
    EXPECT_EQ(DecodePngFile(skin / "web" / LetterFileNames("gen_li")[i]).width, static_cast<uint32_t>(inactive[i]));
  }
}

struct ShortSheetCase {
  const char* name;
  int32_t height;
  bool active_letters_written;
};

void PrintTo(const ShortSheetCase& c, std::ostream* out) { *out << c.name; }

class ShortGenSheetTest : public ::testing::TestWithParam<ShortSheetCase> {};

// The files left behind show how far the run came: the pieces are written first, then the gen_la
// letters, then the gen_li letters, and the stylesheet only after both rows.
TEST_P(ShortGenSheetTest, LetterRowOutsideTheSheetEndsTheRun) {
  TempDir skin;
  // One-pixel letters make sure that each letter of a row that is reached gives a file, so a
  // missing file means the row was never cut.
  WriteBytes(skin / "gen.bmp", WriteBmp(GenSheetWithLetterRows(GetParam().height, kOnes, kOnes)));
  const RunResult run = RunSkinslice(skin.Path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, "");
  const auto report = ParseErrorReport(run.standard_error);
  ASSERT_TRUE(report.has_value()) << run.standard_error;
  EXPECT_EQ(report->class_name, "EInvalidGraphicOperation");
  EXPECT_EQ(report->message, "Scan line index out of range.");
  for (const std::string& name : PieceFileNames("gen")) EXPECT_TRUE(fs::exists(skin / "web" / name)) << name;
  for (const std::string& name : LetterFileNames("gen_la")) {
    EXPECT_EQ(fs::exists(skin / "web" / name), GetParam().active_letters_written) << name;
  }
  for (const std::string& name : LetterFileNames("gen_li")) EXPECT_FALSE(fs::exists(skin / "web" / name)) << name;
  EXPECT_FALSE(fs::exists(skin / "web" / "gen_l.css"));
  EXPECT_FALSE(fs::exists(skin / "web" / "pledit.css"));
}

// Both heights sit right at the limit: 88 rows end at row 87, just short of the first letter row,
// and 96 rows end at row 95, which holds the first letter row whole but not the second.
INSTANTIATE_TEST_SUITE_P(Heights, ShortGenSheetTest,
                         ::testing::Values(ShortSheetCase{"Rows88", 88, false}, ShortSheetCase{"Rows96", 96, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace skinslice::test::app_title_letters_test
