// What a conversion must write, stated independently of the program's own tables: the four
// layouts, the letter scan and the letter stylesheet, plus helpers to compare a run's output
// files with the sheets they were cut from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/bmp_writer.h"

namespace skinslice::test {

struct ExpectedPiece {
  std::string suffix;
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

// The sheet stems in the order the run visits them: gen, pledit, video, mb, avs.
const std::vector<std::string>& SheetStems();

// The pieces of the sheet with this stem, in cutting order ("mb" shares the video layout).
const std::vector<ExpectedPiece>& ExpectedLayout(const std::string& stem);

// stem + suffix for every piece of the layout, in order.
std::vector<std::string> PieceFileNames(const std::string& stem);

// row_name + "_a.png" … row_name + "_z.png".
std::vector<std::string> LetterFileNames(const std::string& row_name);

// examples/sample-skin in the source tree.
std::filesystem::path SampleSkinDirectory();

// Copies the named files of the sample skin (all of them when names is empty) into dir.
void CopySampleSkin(const std::filesystem::path& dir, const std::vector<std::string>& names = {});

// The files directly in dir/web, by name (empty when there is no web folder).
std::map<std::string, std::vector<uint8_t>> ReadOutputFiles(const std::filesystem::path& dir);

// Letter widths of a 7-row letter row, measured by scanning row for the value at column 0.
// The scan stops at the right edge: a letter still open there ends at it, later ones are 0.
std::vector<int32_t> MeasureLetterWidths(const BmpPicture& sheet, int32_t row);

// The letter stylesheet for stem and 26 widths, line by line as it must be written.
std::string ExpectedLetterStylesheet(const std::string& stem, const std::vector<int32_t>& widths);

// Checks that png_file is a width × height 8-bit RGB PNG whose pixel (x, y) equals the sheet's
// pixel (left + x, top + y), or 0 where that lies outside the sheet.
::testing::AssertionResult PngShowsSheetPart(const std::filesystem::path& png_file, const BmpPicture& sheet,
                                             int32_t left, int32_t top, int32_t width, int32_t height);

// png_file, of any colour type and depth, shows picture pixel for pixel (alpha aside).
::testing::AssertionResult PngShowsPicture(const std::filesystem::path& png_file, const BmpPicture& picture);

// The two lines of the report of a run that ended with an error:
// "Exception <class> in module skinslice at <8 upper-case hex digits>.\r\n<message>\r\n\r\n".
struct ErrorReport {
  std::string class_name;
  uint32_t address = 0;  // the eight hex digits
  std::string message;   // the second line, without its line end
};

// Nothing when text is not such a report, whole and alone.
std::optional<ErrorReport> ParseErrorReport(const std::string& text);

}  // namespace skinslice::test
