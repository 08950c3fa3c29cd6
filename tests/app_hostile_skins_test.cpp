// Skins made to hurt: sheets whose headers declare far more than the file holds, run-length
// streams that never end, absurd counts and sizes. The built program runs on each with its
// address space limited to 1 GiB; each must end with a normal run or its error report, and the
// kernel's count of its resident memory shows that nothing grew with what a header declared.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::app_hostile_skins_test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kAddressSpaceLimit = uint64_t{1} << 30;
// What a hostile sheet may cost beyond a run over an empty folder: a sheet whose declared pixels
// were touched would need up to 64 MiB more, a declared image of gigabytes far more.
constexpr long kExtraResidentKib = 32 * 1024;

// The peak resident memory of a run that loads nothing, under the same limit. It includes what
// the child inherited from this process before it started the program.
long BaselineResidentKib() {
  static const long baseline = [] {
    TempDir empty;
    return RunSkinslice(empty.Path(), {}, RunLimits{kAddressSpaceLimit}).peak_rss_kib;
  }();
  return baseline;
}

constexpr uint32_t kInk = 0x00C08040;

// A sheet of one stored pixel whose header then claims width × height (patched, so the pixel
// data stays one row of the real picture).
std::vector<uint8_t> OnePixelClaiming(uint32_t width, uint32_t height, const BmpOptions& options) {
  auto bytes = WriteBmp(BmpPicture{1, 1, {kInk}}, options);
  PatchU32(bytes, kBmpWidthField, width);
  PatchU32(bytes, kBmpHeightField, height);
  return bytes;
}

// An 8-bit run-length sheet of the given size whose pixel data is the stream as given.
std::vector<uint8_t> RleSheet(int32_t width, int32_t height, std::vector<uint8_t> stream) {
  BmpPicture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, kInk)};
  return WriteBmp(picture, BmpOptions().Bits(8).Compress(BmpCompression::kRle8).PixelData(std::move(stream)));
}

// A width × height run-length sheet whose stream paints only column 0 of row 88 and leaves the
// rest of that row 0: the separator found once, letter "a" reaches the right edge.
std::vector<uint8_t> OpenLetterRow(uint32_t width, uint32_t height) {
  const uint8_t rows_below = static_cast<uint8_t>(height - 1 - 88);  // rows are stored bottom first
  auto bytes =
      WriteBmp(BmpPicture{1, 1, {kInk}}, BmpOptions()
                                             .Bits(8)
                                             .Compress(BmpCompression::kRle8)
                                             .Palette({0, kInk})
                                             .PixelData({0x00, 0x02, 0x00, rows_below, 0x01, 0x01, 0x00, 0x01}));
  PatchU32(bytes, kBmpWidthField, width);
  PatchU32(bytes, kBmpHeightField, height);
  return bytes;
}

std::vector<uint8_t> Repeated(std::initializer_list<uint8_t> unit, size_t times) {
  std::vector<uint8_t> bytes;
  bytes.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), unit);
  return bytes;
}

std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
  PatchU32(bytes, offset, value);
  return bytes;
}

// A 96 × 104 sheet with letters in rows 88 and 96, small enough to be a real gen sheet.
BmpPicture LetterSheet() {
  BmpPicture sheet{96, 104, std::vector<uint32_t>(96 * 104, 0x00FFFFFF)};
  for (int32_t y = 0; y < sheet.height; ++y) {
    for (int32_t x = 0; x < sheet.width; x += 4) sheet.pixels[static_cast<size_t>(y) * 96 + x] = 0x00FF00FF;
  }
  return sheet;
}

struct HostileCase {
  const char* name;
  const char* sheet;  // the file name it is planted as
  // Made when the case runs: ctest starts the program once per case, and every start builds
  // the whole table.
  std::function<std::vector<uint8_t>()> bytes;
  int status;
  const char* error_class;  // empty for a normal run
  const char* message;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

std::vector<HostileCase> HostileCases() {
  const auto bits24 = BmpOptions().Bits(24);
  const auto rle8 = BmpOptions().Bits(8).Compress(BmpCompression::kRle8);
  const auto palette8 = [] { return WriteBmp(LetterSheet(), BmpOptions().Bits(8)); };
  return {
      // Declared sizes the file does not back: refused before anything is reserved.
      {"60000 x 60000 declared, one pixel stored", "gen.bmp", [=] { return OnePixelClaiming(60000, 60000, bits24); }, 1,
       "EOutOfMemory", "Out of memory"},
      {"60000 x 60000 top-down, one pixel stored", "avs.bmp",
       [=] { return OnePixelClaiming(60000, static_cast<uint32_t>(-60000), bits24); }, 1, "EOutOfMemory",
       "Out of memory"},
      {"width 2^31 - 1, one row", "pledit.bmp", [=] { return OnePixelClaiming(0x7FFFFFFF, 1, BmpOptions().Bits(1)); },
       1, "EOutOfMemory", "Out of memory"},
      {"2^31 - 1 square, RLE8", "video.bmp", [=] { return OnePixelClaiming(0x7FFFFFFF, 0x7FFFFFFF, rle8); }, 1,
       "EOutOfMemory", "Out of memory"},
      // A few bytes that would make a letter a million pixels wide.
      {"letter row of a million columns", "gen.bmp", [=] { return OpenLetterRow(1000000, 100); }, 1, "EOutOfMemory",
       "Out of memory"},
      // Within the cap the declared pixels are reserved but never touched.
      {"4096 x 4096 declared, one pixel stored", "gen.bmp", [=] { return OnePixelClaiming(4096, 4096, bits24); }, 0, "",
       ""},
      {"4096 x 4096 RLE8, one run", "gen.bmp", [=] { return OnePixelClaiming(4096, 4096, rle8); }, 0, "", ""},
      // No pixels at all: the pieces are cut from nothing, and the letter rows do not exist.
      {"width 2^31 - 1, height 0", "gen.bmp", [=] { return OnePixelClaiming(0x7FFFFFFF, 0, bits24); }, 1,
       "EInvalidGraphicOperation", "Scan line index out of range"},
      {"height -2^31", "gen.bmp", [=] { return OnePixelClaiming(1, 0x80000000, bits24); }, 1, "EInvalidGraphic",
       "Bitmap image is not valid"},
      // Counts and sizes from the header are never trusted for allocation or loops.
      {"colour table of 2^31 entries", "gen.bmp", [=] { return Patched(palette8(), kBmpColorsUsedField, 0x80000000); },
       1, "EReadError", "Stream read error"},
      {"colour table of 2^32 - 1 entries", "mb.bmp",
       [=] { return Patched(palette8(), kBmpColorsUsedField, 0xFFFFFFFF); }, 1, "EReadError", "Stream read error"},
      {"header size 2^32 - 1", "gen.bmp", [=] { return Patched(palette8(), kBmpHeaderSizeField, 0xFFFFFFFF); }, 1,
       "EReadError", "Stream read error"},
      {"image size field of 4 GB, RLE8", "gen.bmp",
       [=] { return Patched(WriteBmp(LetterSheet(), rle8), kBmpImageSizeField, 0xFFFFFFFF); }, 0, "", ""},
      {"image size field of 4 GB, uncompressed", "gen.bmp",
       [=] { return Patched(palette8(), kBmpImageSizeField, 0xFFFFFFFF); }, 0, "", ""},
      {"pixel offset of 4 GB", "gen.bmp", [=] { return Patched(palette8(), kBmpOffsetField, 0xFFFFFFFF); }, 0, "", ""},
      // Run-length streams that never end: every step consumes bytes, so the work is the file's.
      {"RLE8 runs that never end", "gen.bmp",
       [=] {
         return RleSheet(300, 120, Repeated({0xFF, 0x01}, 1 << 20));
       },
       0, "", ""},
      {"RLE8 ends of line that never end", "gen.bmp",
       [=] {
         return RleSheet(300, 120, Repeated({0x00, 0x00}, 1 << 20));
       },
       0, "", ""},
      {"RLE8 deltas that never end", "gen.bmp",
       [=] {
         return RleSheet(300, 120, Repeated({0x00, 0x02, 0xFF, 0x00}, 1 << 19));
       },
       0, "", ""},
      {"RLE8 absolute runs cut short", "gen.bmp",
       [=] {
         return RleSheet(300, 120, {0x00, 0xFF, 0x01, 0x02});
       },
       0, "", ""},
  };
}

class HostileSkin : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSkin, EndsWithItsStatusAndReportUnderAnAddressSpaceLimitAndAResidentBound) {
  const HostileCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / c.sheet, c.bytes());

  const RunResult result = RunSkinslice(dir.Path(), {}, RunLimits{kAddressSpaceLimit});

  EXPECT_EQ(result.exit_status, c.status) << result.standard_error;
  EXPECT_EQ(result.standard_output, "");
  if (c.status == 0) {
    EXPECT_EQ(result.standard_error, "");
    EXPECT_TRUE(fs::exists(dir / "web" / "pledit.css"));
  } else {
    const auto report = ParseErrorReport(result.standard_error);
    ASSERT_TRUE(report.has_value()) << result.standard_error;
    EXPECT_EQ(report->class_name, c.error_class);
    EXPECT_EQ(report->message, std::string(c.message) + ".");
    EXPECT_FALSE(fs::exists(dir / "web" / "pledit.css"));
  }
  // Sanitizers inflate the resident set and cannot run under an address-space limit.
  if (!BuiltWithSanitizers()) {
    EXPECT_LT(result.peak_rss_kib, BaselineResidentKib() + kExtraResidentKib);
  }
}

INSTANTIATE_TEST_SUITE_P(Program, HostileSkin, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param_info) {
                           std::string name = param_info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A skin archive can carry symbolic links: one to a device that never ends is read only up to
// a small cut-off, so it costs no more than a real sheet.
TEST(HostileSkinLinks, EndlessDevicesEndTheRunWithinBoundedMemory) {
  struct LinkCase {
    const char* name;
    const char* file;
    const char* target;
  };
  const LinkCase cases[] = {
      {"gen.bmp to /dev/zero", "gen.bmp", "/dev/zero"},
      {"pledit.bmp to /dev/urandom", "pledit.bmp", "/dev/urandom"},
      {"pledit.txt to /dev/zero", "pledit.txt", "/dev/zero"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_symlink(c.target, dir / c.file);
    const RunResult result = RunSkinslice(dir.Path(), {}, RunLimits{kAddressSpaceLimit});
    EXPECT_EQ(result.exit_status, 1);
    const auto report = ParseErrorReport(result.standard_error);
    ASSERT_TRUE(report.has_value()) << result.standard_error;
    EXPECT_EQ(report->class_name, "EReadError");
    EXPECT_EQ(report->message, "Stream read error.");
    if (!BuiltWithSanitizers()) {
      EXPECT_LT(result.peak_rss_kib, BaselineResidentKib() + kExtraResidentKib);
    }
  }
}

// "web" itself may be a link: pointing the output elsewhere is the user's choice, so the run
// writes through it. Only a link at a file's own name is refused.
TEST(HostileSkinLinks, OutputFolderLinkIsFollowed) {
  TempDir dir;
  TempDir elsewhere;
  fs::create_directory_symlink(elsewhere.Path(), dir / "web");
  WriteBytes(dir / "gen.bmp", WriteBmp(LetterSheet(), BmpOptions().Bits(24)));
  const RunResult result = RunSkinslice(dir.Path());
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "gen_tal.png"));
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "pledit.css"));
}

// Memory can also run out where no size is checked beforehand: the settings text of one value
// of 64 MiB is read whole, then copied as it is parsed and written. Under a 256 MiB limit one of
// those copies fails, and that must end as the run's own out-of-memory report, not as a crash or
// as an unnamed error.
TEST(HostileSkinMemory, AnAllocationFailureOutsideTheCheckedOnesEndsAsOutOfMemory) {
  if (BuiltWithSanitizers()) GTEST_SKIP() << "an address-space limit cannot be applied under the sanitizers";
  constexpr uint64_t kTightLimit = uint64_t{256} << 20;
  TempDir dir;
  WriteText(dir / "pledit.txt", "[Text]\r\nFont=" + std::string(size_t{64} << 20, 'a'));

  const RunResult result = RunSkinslice(dir.Path(), {}, RunLimits{kTightLimit});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_output, "");
  const auto report = ParseErrorReport(result.standard_error);
  ASSERT_TRUE(report.has_value()) << result.standard_error;
  EXPECT_EQ(report->class_name, "EOutOfMemory");
  EXPECT_EQ(report->message, "Out of memory.");
  EXPECT_FALSE(fs::exists(dir / "web" / "pledit.css"));

  // Without the limit the same skin converts: it is the memory that ran out, not the value
  // that was refused.
  const RunResult unlimited = RunSkinslice(dir.Path());
  EXPECT_EQ(unlimited.exit_status, 0) << unlimited.standard_error;
  EXPECT_TRUE(fs::exists(dir / "web" / "pledit.css"));
}

// The bound is real: the same program under the same limit does load and cut a sheet that
// truly holds its pixels, so the limit does not simply make every large sheet fail.
TEST(HostileSkinBound, RealSheetUnderTheSameLimitConvertsNormally) {
  TempDir dir;
  WriteBytes(dir / "gen.bmp", WriteBmp(LetterSheet(), BmpOptions().Bits(24)));
  const RunResult result = RunSkinslice(dir.Path(), {}, RunLimits{kAddressSpaceLimit});
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_TRUE(fs::exists(dir / "web" / "gen_la_a.png"));
  EXPECT_TRUE(fs::exists(dir / "web" / "gen_l.css"));
}

}  // namespace
}  // namespace skinslice::test::app_hostile_skins_test
