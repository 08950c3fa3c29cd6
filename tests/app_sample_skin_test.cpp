// The bundled sample skin, converted by the built program: every file it must write, each
// piece and letter compared pixel by pixel with the sheet it was cut from (read by a reader of
// the tests' own), and both stylesheets compared byte for byte with the texts they must hold.
#include <gtest/gtest.h>

#include <set>

#include "support/bmp24_reader.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::app_sample_skin_test {
namespace {

// One conversion of the sample skin, shared by the tests of this file.
class SampleSkinTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    skin_ = std::make_unique<TempDir>();
    CopySampleSkin(skin_->Path());
    run_ = RunSkinslice(skin_->Path());
  }
  static void TearDownTestSuite() { skin_.reset(); }

  static std::filesystem::path Web() { return skin_->Path() / "web"; }
  static BmpPicture Sheet(const std::string& stem) { return ReadBmp24File(skin_->Path() / (stem + ".bmp")); }

  static inline std::unique_ptr<TempDir> skin_;
  static inline RunResult run_;
};

TEST_F(SampleSkinTest, RunsSilentlyAndSucceeds) {
  EXPECT_EQ(run_.exit_status, 0);
  EXPECT_EQ(run_.standard_output, "");
  EXPECT_EQ(run_.standard_error, "");
}

TEST_F(SampleSkinTest, SheetsCoverTheirLayouts) {
  // Otherwise the piece comparisons below would pass on pixels from outside a sheet.
  for (const std::string& stem : SheetStems()) {
    const BmpPicture sheet = Sheet(stem);
    for (const ExpectedPiece& piece : ExpectedLayout(stem)) {
      EXPECT_LE(piece.right, sheet.width) << stem << piece.suffix;
      EXPECT_LE(piece.bottom, sheet.height) << stem << piece.suffix;
    }
  }
  EXPECT_GE(Sheet("gen").height, 103);  // both letter rows
}

TEST_F(SampleSkinTest, WritesExactlyTheExpectedFiles) {
  std::set<std::string> expected = {"gen_l.css", "pledit.css"};
  for (const std::string& stem : SheetStems()) {
    for (const std::string& name : PieceFileNames(stem)) expected.insert(name);
  }
  for (const char* row_name : {"gen_la", "gen_li"}) {
    for (const std::string& name : LetterFileNames(row_name)) expected.insert(name);
  }
  ASSERT_EQ(expected.size(), 19u + 14 + 13 + 13 + 8 + 52 + 2);

  std::set<std::string> written;
  for (const auto& [name, bytes] : ReadOutputFiles(skin_->Path())) written.insert(name);
  EXPECT_EQ(written, expected);
}

TEST_F(SampleSkinTest, EveryPieceShowsItsRectangleOfTheSheet) {
  for (const std::string& stem : SheetStems()) {
    const BmpPicture sheet = Sheet(stem);
    for (const ExpectedPiece& piece : ExpectedLayout(stem)) {
      EXPECT_TRUE(PngShowsSheetPart(Web() / (stem + piece.suffix), sheet, piece.left, piece.top,
                                    piece.right - piece.left, piece.bottom - piece.top));
    }
  }
}

TEST_F(SampleSkinTest, LettersHaveTheFontsWidthsAndPixels) {
  // The widths the sample's font is drawn with: a measurement that finds others is wrong.
  const std::vector<int32_t> font_widths = {4, 4, 3, 4, 4, 3, 4, 4, 1, 2, 4, 2, 5,
                                            4, 4, 4, 4, 3, 4, 3, 4, 3, 5, 3, 4, 4};
  const BmpPicture gen = Sheet("gen");
  for (const auto& [row, row_name] : {std::pair{88, "gen_la"}, std::pair{96, "gen_li"}}) {
    SCOPED_TRACE(row_name);
    const std::vector<int32_t> widths = MeasureLetterWidths(gen, row);
    ASSERT_EQ(widths, font_widths);
    int32_t start = 1;
    for (size_t i = 0; i < widths.size(); ++i) {
      EXPECT_TRUE(PngShowsSheetPart(Web() / LetterFileNames(row_name)[i], gen, start, row, widths[i], 7));
      start += widths[i] + 1;
    }
  }
}

TEST_F(SampleSkinTest, LetterStylesheetCarriesTheActiveRowsWidths) {
  const std::string expected = ExpectedLetterStylesheet("gen", MeasureLetterWidths(Sheet("gen"), 88));
  EXPECT_EQ(ReadText(Web() / "gen_l.css"), expected);
  // The first pair as it reads for the sample's "a", four pixels wide.
  EXPECT_EQ(expected.substr(0, expected.find("\r\n", expected.find("\r\n") + 2)),
            ".skin_gen_l_a { width: 4px; height: 7px; background-image: url('gen_li_a.png'); }\r\n"
            ".skin_gen:hover > .skin_gen_t > .skin_gen_tc > .skin_gen_tcc  > .skin_gen_tccl > .skin_gen_l_a "
            "{ background-image: url('gen_la_a.png'); }");
}

TEST_F(SampleSkinTest, PlaylistStylesheetCopiesTheTextSection) {
  EXPECT_EQ(ReadText(Web() / "pledit.css"),
            ".skin_text {\r\n"
            "  color: #00FF00;\r\n"
            "  background-color: #000000;\r\n"
            "  font-family: DejaVu Sans Condensed;\r\n"
            "}\r\n"
            ".skin_text ::-moz-selection {\r\n"
            "  color: #FFFFFF;\r\n"
            "  background-color: #0000C6;\r\n"
            "}\r\n"
            ".skin_text ::selection {\r\n"
            "  color: #FFFFFF;\r\n"
            "  background-color: #0000C6;\r\n"
            "}");
}

}  // namespace
}  // namespace skinslice::test::app_sample_skin_test
