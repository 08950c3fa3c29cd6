// The four sheet layouts through the built program: sheets smaller than their layout, pixels
// that no piece covers, and the order in which pieces are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "support/bmp24_reader.h"
#include "support/bmp_writer.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::app_sheet_layouts_test {
namespace {

namespace fs = std::filesystem;

// Every pixel different, none of them 0 (so a pixel from outside the sheet shows).
BmpPicture NumberedPicture(int32_t width, int32_t height) {
  BmpPicture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      picture.pixels[static_cast<size_t>(y) * width + x] =
          0x00800000u | static_cast<uint32_t>(y & 0x7F) << 16 | static_cast<uint32_t>(x & 0xFF) << 8 |
          static_cast<uint32_t>((x >> 8) | (y >> 7) << 4);
    }
  }
  return picture;
}

struct SmallSheetCase {
  const char* name;
  const char* stem;
  int32_t width, height;
};

void PrintTo(const SmallSheetCase& c, std::ostream* out) { *out << c.name; }

class SmallSheetTest : public ::testing::TestWithParam<SmallSheetCase> {};

TEST_P(SmallSheetTest, GivesEveryPieceAtFullSize) {
  const SmallSheetCase& c = GetParam();
  const BmpPicture sheet = NumberedPicture(c.width, c.height);
  TempDir skin;
  WriteBytes(skin / (std::string(c.stem) + ".bmp"), WriteBmp(sheet));
  const RunResult run = RunSkinslice(skin.Path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  for (const ExpectedPiece& piece : ExpectedLayout(c.stem)) {
    EXPECT_TRUE(PngShowsSheetPart(skin / "web" / (c.stem + piece.suffix), sheet, piece.left, piece.top,
                                  piece.right - piece.left, piece.bottom - piece.top));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SmallSheetTest,
    ::testing::Values(SmallSheetCase{"GenNarrow", "gen", 100, 104},  // tall enough for both letter rows
                      SmallSheetCase{"PleditLowAndNarrow", "pledit", 150, 60},
                      SmallSheetCase{"VideoLowAndNarrow", "video", 100, 50},
                      SmallSheetCase{"MbNarrow", "mb", 30, 119},
                      SmallSheetCase{"AvsLowAndNarrow", "avs", 50, 100},
                      SmallSheetCase{"AvsSinglePixel", "avs", 1, 1}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Which pixels of a sheet reach an output file: its pieces and, for gen, the letter rows.
std::vector<bool> UsedPixels(const std::string& stem, const BmpPicture& sheet) {
  std::vector<bool> used(sheet.pixels.size(), false);
  const auto mark = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = std::max(top, 0); y < std::min(bottom, sheet.height); ++y) {
      for (int32_t x = std::max(left, 0); x < std::min(right, sheet.width); ++x) {
        used[static_cast<size_t>(y) * sheet.width + x] = true;
      }
    }
  };
  for (const ExpectedPiece& piece : ExpectedLayout(stem)) mark(piece.left, piece.top, piece.right, piece.bottom);
  if (stem == "gen") {
    mark(0, 88, sheet.width, 95);
    mark(0, 96, sheet.width, 103);
  }
  return used;
}

using Files = std::map<std::string, std::vector<uint8_t>>;

// Converts the sample skin with its sheets passed through change(stem, picture) first.
Files ConvertChangedSample(const std::function<void(const std::string&, BmpPicture&)>& change) {
  TempDir skin;
  CopySampleSkin(skin.Path(), {"pledit.txt"});
  for (const std::string& stem : SheetStems()) {
    BmpPicture sheet = ReadBmp24File(SampleSkinDirectory() / (stem + ".bmp"));
    change(stem, sheet);
    WriteBytes(skin / (stem + ".bmp"), WriteBmp(sheet));
  }
  const RunResult run = RunSkinslice(skin.Path());
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  return ReadOutputFiles(skin.Path());
}

std::set<std::string> ChangedFiles(const Files& a, const Files& b) {
  std::set<std::string> changed;
  for (const auto& [name, bytes] : a) {
    if (!b.contains(name) || b.at(name) != bytes) changed.insert(name);
  }
  for (const auto& [name, bytes] : b) {
    if (!a.contains(name)) changed.insert(name);
  }
  return changed;
}

TEST(UncutPixels, ChangingThemChangesNoOutputFile) {
  const Files original = ConvertChangedSample([](const std::string&, BmpPicture&) {});
  ASSERT_EQ(original.size(), 121u);

  const Files changed = ConvertChangedSample([](const std::string& stem, BmpPicture& sheet) {
    const std::vector<bool> used = UsedPixels(stem, sheet);
    for (size_t i = 0; i < sheet.pixels.size(); ++i) {
      if (!used[i]) sheet.pixels[i] ^= 0x5A5AA5;
    }
  });
  EXPECT_EQ(ChangedFiles(original, changed), std::set<std::string>{});

  // The control: one pixel inside a piece, one inside a letter, and only their files change.
  const Files touched = ConvertChangedSample([](const std::string& stem, BmpPicture& sheet) {
    if (stem == "pledit") sheet.pixels[static_cast<size_t>(50) * sheet.width + 40] ^= 0x010000;  // in pledit_mr
    if (stem == "gen") sheet.pixels[static_cast<size_t>(94) * sheet.width + 1] ^= 0x000100;    // in "a", bottom row
  });
  EXPECT_EQ(ChangedFiles(original, touched), (std::set<std::string>{"pledit_mr.png", "gen_la_a.png"}));
}

// A directory in place of one output file: the files before it are written, then the run ends.
struct BlockedFileCase {
  std::string name;
  std::string stem;
  std::string blocked;  // name of the file that cannot be created
};

void PrintTo(const BlockedFileCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> FilesInWritingOrder(const std::string& stem) {
  std::vector<std::string> names = PieceFileNames(stem);
  if (stem == "gen") {
    for (const char* row_name : {"gen_la", "gen_li"}) {
      for (const std::string& name : LetterFileNames(row_name)) names.push_back(name);
    }
    names.push_back("gen_l.css");
  }
  return names;
}

class BlockedFileTest : public ::testing::TestWithParam<BlockedFileCase> {};

TEST_P(BlockedFileTest, FilesBeforeItExistAndNoneAfter) {
  const BlockedFileCase& c = GetParam();
  TempDir skin;
  CopySampleSkin(skin.Path(), {c.stem + ".bmp"});
  fs::create_directories(skin / "web" / c.blocked);
  const RunResult run = RunSkinslice(skin.Path());

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, "");
  const auto report = ParseErrorReport(run.standard_error);
  ASSERT_TRUE(report.has_value()) << run.standard_error;
  EXPECT_EQ(report->class_name, "EFCreateError");
  // "Cannot create file "<path>". <the system's text>."
  EXPECT_TRUE(report->message.starts_with("Cannot create file \"")) << report->message;
  EXPECT_NE(report->message.find(c.blocked + "\". "), std::string::npos) << report->message;

  std::set<std::string> expected;
  for (const std::string& name : FilesInWritingOrder(c.stem)) {
    expected.insert(name);
    if (name == c.blocked) break;
  }
  std::set<std::string> written;
  for (const auto& [name, bytes] : ReadOutputFiles(skin.Path())) written.insert(name);
  EXPECT_EQ(written, expected);
}

// Every piece of every sheet in turn, and a few of the letters that follow the gen pieces.
std::vector<BlockedFileCase> BlockedFileCases() {
  std::vector<BlockedFileCase> cases;
  const auto add = [&](const std::string& stem, const std::string& blocked) {
    std::string name = blocked.substr(0, blocked.find('.'));
    cases.push_back({name, stem, blocked});
  };
  for (const std::string& stem : SheetStems()) {
    for (const std::string& name : PieceFileNames(stem)) add(stem, name);
  }
  for (const char* letter : {"gen_la_a.png", "gen_la_c.png", "gen_la_z.png", "gen_li_a.png", "gen_li_z.png"}) {
    add("gen", letter);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, BlockedFileTest, ::testing::ValuesIn(BlockedFileCases()),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace skinslice::test::app_sheet_layouts_test
