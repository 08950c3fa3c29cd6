// Any bytes as gen.bmp: the letter scan of rows 88 and 96 (one of the two per input under
// libFuzzer), run in a scratch working directory, appends 26 widths that an independent scan
// confirms, never reads past the sheet, and writes a letter file exactly for each letter wider
// than 0, holding that letter's pixels.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion.h"
#include "app/conversion_run.h"
#include "app/title_letters.h"
#include "bmp_declared_size.h"
#include "fuzz_check.h"
#include "imaging/bmp_reader.h"
#include "input_hash.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "support/png_decode.h"

namespace skinslice::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr int kLetters = 26;
constexpr int32_t kLetterHeight = 7;
constexpr int32_t kMarker = -12345;  // a width already in the array: must stay first

// Every input writes up to 52 files and removes them again: on a disk file system that costs
// more than the scan itself, so the scratch directory is in memory where there is such a place.
fs::path ScratchParent() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
  return fs::temp_directory_path();
}

// A scratch directory holding web/, made the working directory for the whole process. Each row
// checked leaves web/ empty again (RemoveOutputs).
void EnterScratchDirectory() {
  static const bool entered = [] {
    std::string pattern = (ScratchParent() / "skinslice-letters-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    FUZZ_CHECK(::chdir(pattern.c_str()) == 0);
    FUZZ_CHECK(fs::create_directory(kOutputDirectory));
    static const fs::path scratch = pattern;
    std::atexit([] {
      std::error_code ec;
      fs::current_path(scratch.parent_path(), ec);
      fs::remove_all(scratch, ec);
    });
    return true;
  }();
  static_cast<void>(entered);
}

// The widths by the letter rule, computed here without the code under test: letter i runs from
// its start column to the first column whose pixel equals column 0's, or to the sheet's edge.
FUZZ_NO_COVERAGE std::vector<int32_t> ExpectedWidths(const TBitmap& sheet, int32_t row) {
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

std::vector<uint8_t> ReadWholeFile(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  struct stat status {};
  FUZZ_CHECK(::fstat(fd, &status) == 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    FUZZ_CHECK(got > 0);
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  return bytes;
}

// The names in web/, read once (cheaper than asking for each of the 26 letters).
std::set<std::string> OutputNames() {
  std::set<std::string> names;
  DIR* dir = ::opendir(kOutputDirectory);
  FUZZ_CHECK(dir != nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace(name);
  }
  ::closedir(dir);
  return names;
}

void RemoveOutputs(const std::set<std::string>& names) {
  for (const std::string& name : names) FUZZ_CHECK(::unlink((std::string(kOutputDirectory) + "/" + name).c_str()) == 0);
}

FUZZ_NO_COVERAGE void CheckLetterFile(const TBitmap& sheet, int32_t row, int32_t start, int32_t width,
                                      const std::string& file) {
  const test::DecodedPng png = test::DecodePng(ReadWholeFile(file));
  FUZZ_CHECK(png.width == static_cast<uint32_t>(width) && png.height == static_cast<uint32_t>(kLetterHeight));
  // Rows below the sheet are the implementer's to fill; those on it must be the sheet's.
  const uint8_t* rgb = png.rgb.data();
  for (int32_t y = 0; y < kLetterHeight && row + y < sheet.Height(); ++y) {
    const uint32_t* pixels = sheet.ScanLine(row + y);
    for (int32_t x = 0; x < width; ++x, rgb += 3) {
      const uint32_t value = pixels[start + x];
      FUZZ_CHECK(rgb[0] == (value >> 16 & 0xFF) && rgb[1] == (value >> 8 & 0xFF) && rgb[2] == (value & 0xFF));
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
  const std::set<std::string> names = OutputNames();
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
    const std::string name = "gen_la_" + std::string(1, static_cast<char>('a' + i)) + ".png";
    FUZZ_CHECK(names.contains(name) == (appended[i] > 0));
    if (appended[i] > 0) {
      ++files;
      CheckLetterFile(sheet, row, static_cast<int32_t>(start), appended[i], std::string(kOutputDirectory) + "/" + name);
    }
    start = end + 1;
  }
  // Column 0, the letters and the separators found all lie on the sheet.
  FUZZ_CHECK(1 + letter_columns + separators <= sheet.Width());
  FUZZ_CHECK(names.size() == files);
  RemoveOutputs(names);
}

// The letter rows an input is cut at. The replay cuts both. Under libFuzzer each input cuts one
// of them, picked by a hash of its size, its header and its last bytes, which most mutations
// change: every letter is a PNG encoded and decoded again, and one row per input doubles the
// inputs tried. (Hashing all of a sheet would cost more than a letter.)
std::vector<int32_t> RowsToCut([[maybe_unused]] std::span<const uint8_t> bytes) {
#if defined(SKINSLICE_FUZZ_ONE_ROW)
  constexpr size_t kEnd = 64;
  const size_t size = bytes.size();
  const uint8_t size_bytes[] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
  const uint32_t hash = InputHash(size_bytes) ^ InputHash(bytes.first(std::min(size, kEnd))) ^
                        InputHash(bytes.last(std::min(size, kEnd)));
  return {(hash >> 31) != 0 ? 96 : 88};
#else
  return {88, 96};
#endif
}

}  // namespace
}  // namespace skinslice::fuzz

// Each input frees several MB (a deflate state of some 260 KB per letter written). ASan's default
// quarantine of 256 MB then keeps every allocation cold and costs a third of the speed; 16 MB
// still holds what the input being run has freed.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
  if (fuzz::TooSlowToDecode(std::span<const uint8_t>(data, size))) return 0;  // for speed
  TBitmap sheet;
  try {
    sheet = DecodeBmp(std::span<const uint8_t>(data, size));
  } catch (const Exception&) {
    return 0;  // not a sheet: the reader's own target covers its errors
  }
  for (const int32_t row : fuzz::RowsToCut(std::span<const uint8_t>(data, size))) fuzz::CheckRow(sheet, row);
  return 0;
}
