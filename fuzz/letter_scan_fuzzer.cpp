// Any bytes as gen.bmp: the letter scan of rows 88 and 96, run in a scratch working directory,
// appends 26 widths that an independent scan confirms, never reads past the sheet, and writes a
// letter file exactly for each letter wider than 0, holding that letter's pixels.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/conversion.h"
#include "app/conversion_run.h"
#include "app/title_letters.h"
#include "bmp_declared_size.h"
#include "fuzz_check.h"
#include "imaging/bmp_reader.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "support/png_decode.h"

namespace skinslice::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr int kLetters = 26;
constexpr int32_t kLetterHeight = 7;
constexpr int32_t kMarker = -12345;  // a width already in the array: must stay first

// A scratch directory holding web/, made the working directory for the whole process.
void EnterScratchDirectory() {
  static const bool entered = [] {
    std::string pattern = (fs::temp_directory_path() / "skinslice-letters-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    FUZZ_CHECK(::chdir(pattern.c_str()) == 0);
    static const fs::path scratch = pattern;
    std::atexit([] {
      std::error_code ec;
      fs::current_path(scratch.parent_path(), ec);
      fs::remove_all(scratch, ec);
    });
    return true;
  }();
  static_cast<void>(entered);
  std::error_code ec;
  fs::remove_all(kOutputDirectory, ec);
  FUZZ_CHECK(fs::create_directory(kOutputDirectory));
}

// The widths by the letter rule, computed here without the code under test: letter i runs from
// its start column to the first column whose pixel equals column 0's, or to the sheet's edge.
std::vector<int32_t> ExpectedWidths(const TBitmap& sheet, int32_t row) {
  const uint32_t* pixels = sheet.ScanLine(row);
  const int64_t width = sheet.Width();
  std::vector<int32_t> widths;
  int64_t start = 1;
  for (int i = 0; i < kLetters; ++i) {
    int64_t col = start;
    while (col < width && pixels[col] != pixels[0]) ++col;
    widths.push_back(static_cast<int32_t>(col > start ? col - start : 0));
    start = col + 1;
  }
  return widths;
}

void CheckLetterFile(const TBitmap& sheet, int32_t row, int32_t start, int32_t width, const fs::path& file) {
  const test::DecodedPng png = test::DecodePngFile(file);
  FUZZ_CHECK(png.width == static_cast<uint32_t>(width) && png.height == static_cast<uint32_t>(kLetterHeight));
  // Rows below the sheet are the implementer's to fill; those on it must be the sheet's.
  for (int32_t y = 0; y < kLetterHeight && row + y < sheet.Height(); ++y) {
    const uint32_t* pixels = sheet.ScanLine(row + y);
    for (int32_t x = 0; x < width; ++x) {
      FUZZ_CHECK(png.Rgb(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) == (pixels[start + x] & 0xFFFFFF));
    }
  }
}

void CheckRow(const TBitmap& sheet, int32_t row) {
  EnterScratchDirectory();
  TIntegerDynArray widths{kMarker};
  try {
    const FolderSource source = FolderSource::WorkingDirectory();
    const OutputFolder output = OutputFolder::Open(kOutputDirectory);
    Conversion run(source, output, nullptr);
    CutLetterRow(run, sheet, row, "gen_la", widths);
  } catch (const Exception& error) {
    // Only a row that is not on the sheet (or a sheet without columns) may fail, before any letter.
    FUZZ_CHECK(row >= sheet.Height() || sheet.Width() == 0);
    static constexpr ExpectedError kRowOutside[] = {{"EInvalidGraphicOperation", kScanLineRangeMessage}};
    FUZZ_CHECK(IsExpected(error, kRowOutside));
    FUZZ_CHECK(widths.size() == 1);
    FUZZ_CHECK(fs::is_empty(kOutputDirectory));
    return;
  }
  FUZZ_CHECK(row < sheet.Height() && sheet.Width() > 0);
  FUZZ_CHECK(widths.size() == 1 + kLetters && widths.front() == kMarker);
  const std::vector<int32_t> appended(widths.begin() + 1, widths.end());
  FUZZ_CHECK(appended == ExpectedWidths(sheet, row));

  const uint32_t separator = sheet.ScanLine(row)[0];
  int64_t start = 1;
  int64_t separators = 0;
  int64_t letter_columns = 0;
  size_t files = 0;
  for (int i = 0; i < kLetters; ++i) {
    FUZZ_CHECK(appended[i] >= 0);
    letter_columns += appended[i];
    const int64_t end = start + appended[i];
    if (end < sheet.Width()) {
      FUZZ_CHECK(sheet.ScanLine(row)[end] == separator);
      ++separators;
    }
    const fs::path file =
        fs::path(kOutputDirectory) / ("gen_la_" + std::string(1, static_cast<char>('a' + i)) + ".png");
    FUZZ_CHECK(fs::exists(file) == (appended[i] > 0));
    if (appended[i] > 0) {
      ++files;
      CheckLetterFile(sheet, row, static_cast<int32_t>(start), appended[i], file);
    }
    start = end + 1;
  }
  // Column 0, the letters and the separators found all lie on the sheet.
  FUZZ_CHECK(1 + letter_columns + separators <= sheet.Width());
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(kOutputDirectory)) ++entries;
  FUZZ_CHECK(entries == files);
}

}  // namespace
}  // namespace skinslice::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
  if (fuzz::TooSlowToDecode(std::span<const uint8_t>(data, size))) return 0;  // for speed
  TBitmap sheet;
  try {
    sheet = DecodeBmp(std::span<const uint8_t>(data, size));
  } catch (const Exception&) {
    return 0;  // not a sheet: the reader's own target covers its errors
  }
  fuzz::CheckRow(sheet, 88);
  fuzz::CheckRow(sheet, 96);
  return 0;
}
