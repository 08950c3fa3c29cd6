// Loading sheet files by name, reading single pixels and cutting rectangles.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/bitmap_ops.h"
#include "platform/exceptions.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace skinslice::imaging_bitmap_ops_test {
namespace {

using test::BmpOptions;
using test::BmpPicture;
using test::ScopedWorkingDirectory;
using test::TempDir;
using test::WriteBmp;
using test::WriteBytes;

// A sheet whose every pixel differs: the position shows in the value, the fourth byte too.
TBitmap NumberedSheet(int32_t width, int32_t height) {
  TBitmap sheet;
  sheet.SetSize(width, height);
  // The top byte is y + 1, so with the heights used here (at most 116) no pixel is zero. The crop
  // tests rely on that: zero is what they expect outside the sheet, so a sheet pixel can't pass
  // for fill. Pixel (2, 2) is 0x03000202.
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x)
      sheet.ScanLine(y)[x] = 0x01000000u * static_cast<uint32_t>(y + 1) + (x << 8) + y;
  }
  return sheet;
}

// Six different colours in rows of three. A BMP pads its rows to multiples of four bytes, so an
// odd width also exercises the padding.
BmpPicture SmallPicture() { return BmpPicture{3, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203}}; }

// The size is asserted first, so a wrong size ends this helper before a pixel is read. The calling
// test still carries on.
void ExpectPicture(const TBitmap& bitmap, const BmpPicture& picture) {
  ASSERT_EQ(bitmap.Width(), picture.width);
  ASSERT_EQ(bitmap.Height(), picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) EXPECT_EQ(PixelAt(bitmap, x, y), picture.At(x, y)) << x << "," << y;
  }
}

// E can't be deduced and has to be named. An exception of an unrelated type isn't caught here and
// fails the test, so each use checks the error's type as well as its text.
template <class E>
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.Message();
  }
  return "no error";
}

// ---------------------------------------------------------------------------------------------
// LoadBitmap32

TEST(LoadBitmap32, ReadsTheFileByItsName) {
  TempDir dir;
  // The sheet is asked for by bare name, which resolves against the working directory. Being
  // declared after dir, this object is destroyed before it.
  ScopedWorkingDirectory cwd(dir.Path());
  WriteBytes(dir / "gen.bmp", WriteBmp(SmallPicture(), BmpOptions().Bits(8)));
  ExpectPicture(LoadBitmap32("gen.bmp"), SmallPicture());
}

TEST(LoadBitmap32, FindsAnUpperCaseNameAndShowsItInErrors) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.Path());
  WriteBytes(dir / "GEN.BMP", WriteBmp(SmallPicture(), BmpOptions().Bits(24)));
  ExpectPicture(LoadBitmap32("gen.bmp"), SmallPicture());

  // An entry that is found but cannot be opened (a link to nothing) is named as it really is.
  std::filesystem::create_symlink("nowhere.bmp", dir / "PLEDIT.BMP");
  // Taken from current_path(), since the system's name for the folder can differ from dir.Path()
  // when that runs through a link.
  const std::string full_path = (std::filesystem::current_path() / "PLEDIT.BMP").string();
  EXPECT_EQ(MessageOf<EFOpenError>([] { LoadBitmap32("pledit.bmp"); }),
            "Cannot open file \"" + full_path + "\". No such file or directory");
}

TEST(LoadBitmap32, AMissingFileIsAnOpenErrorWithItsFullPath) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.Path());
  const std::string full_path = (std::filesystem::current_path() / "gen.bmp").string();
  // Catching the base class lets the test check the name of the class really thrown, which
  // MessageOf can't report.
  try {
    LoadBitmap32("gen.bmp");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EFOpenError");
    EXPECT_EQ(e.Message(), "Cannot open file \"" + full_path + "\". No such file or directory");
  }
}

TEST(LoadBitmap32, AZeroLengthFileIsAnEmptyBitmapAndADamagedOneFails) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.Path());
  WriteBytes(dir / "mb.bmp", {});
  const TBitmap empty = LoadBitmap32("mb.bmp");
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  // With a height of 0 even row 0 is out of range.
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { PixelAt(empty, 0, 0); }), "Scan line index out of range");

  // The signature is right but the file ends inside the header, so this is a read error rather
  // than an invalid image.
  WriteBytes(dir / "video.bmp", {'B', 'M', 0});
  EXPECT_EQ(MessageOf<EReadError>([] { LoadBitmap32("video.bmp"); }), "Stream read error");
  // 54 bytes is a 14-byte file header plus a 40-byte info header, long enough that the contents
  // are rejected and not the length.
  WriteBytes(dir / "avs.bmp", std::vector<uint8_t>(54, 'x'));
  EXPECT_EQ(MessageOf<EInvalidGraphic>([] { LoadBitmap32("avs.bmp"); }), "Bitmap image is not valid");
}

// ---------------------------------------------------------------------------------------------
// PixelAt

TEST(PixelAt, ChecksTheRow) {
  const TBitmap sheet = NumberedSheet(4, 3);
  EXPECT_EQ(PixelAt(sheet, 3, 2), sheet.ScanLine(2)[3]);
  EXPECT_EQ(PixelAt(sheet, 0, 0), 0x01000000u);
  // The rows just outside either end, then the extremes of the type.
  for (const int32_t y : {-1, 3, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { PixelAt(sheet, 0, y); }), "Scan line index out of range") << y;
  }
}

// ---------------------------------------------------------------------------------------------
// CropBitmap

TEST(CropBitmap, CopiesTheRectangle) {
  const TBitmap sheet = NumberedSheet(275, 116);
  const TBitmap original = sheet;
  // Right and bottom are exclusive: columns 26 to 50 make a width of 51 - 26 = 25.
  const TBitmap piece = CropBitmap(sheet, 26, 0, 51, 20);
  ASSERT_EQ(piece.Width(), 25);
  ASSERT_EQ(piece.Height(), 20);
  EXPECT_EQ(PixelAt(piece, 0, 0), PixelAt(sheet, 26, 0));
  EXPECT_EQ(PixelAt(piece, 24, 19), PixelAt(sheet, 50, 19));
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 25; ++x) ASSERT_EQ(PixelAt(piece, x, y), PixelAt(sheet, 26 + x, y)) << x << "," << y;
  }
  // The source is unchanged.
  for (int32_t y = 0; y < sheet.Height(); ++y) {
    for (int32_t x = 0; x < sheet.Width(); ++x) ASSERT_EQ(PixelAt(sheet, x, y), PixelAt(original, x, y));
  }
}

TEST(CropBitmap, PiecesIndependentOfTheirSource) {
  TBitmap sheet = NumberedSheet(10, 10);
  const TBitmap piece = CropBitmap(sheet, 2, 2, 5, 5);
  sheet.ScanLine(2)[2] = 0xDEADBEEF;
  EXPECT_EQ(PixelAt(piece, 0, 0), 0x03000202u);
}

TEST(CropBitmap, RectanglesReachingPastTheSheetKeepTheirSize) {
  const TBitmap sheet = NumberedSheet(40, 30);
  struct Case {
    const char* name;
    int32_t left, top, right, bottom;
  };
  // For the first case the piece is 25 wide: its columns 0 to 9 come from sheet columns 30 to 39,
  // and 10 to 24 are zero. With the negative corner, sheet pixel (0, 0) lands at (5, 3) of a 10 by
  // 7 piece.
  const Case cases[] = {
      {"past the right edge", 30, 5, 55, 15},
      {"past the bottom edge", 3, 20, 13, 45},
      {"past both", 35, 25, 60, 50},
      {"entirely outside", 100, 100, 110, 120},
      {"starting left of and above the sheet", -5, -3, 5, 4},
      {"the whole sheet", 0, 0, 40, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitmap piece = CropBitmap(sheet, c.left, c.top, c.right, c.bottom);
    ASSERT_EQ(piece.Width(), c.right - c.left);
    ASSERT_EQ(piece.Height(), c.bottom - c.top);
    for (int32_t y = 0; y < piece.Height(); ++y) {
      for (int32_t x = 0; x < piece.Width(); ++x) {
        const int32_t sx = c.left + x, sy = c.top + y;
        const bool inside = sx >= 0 && sx < sheet.Width() && sy >= 0 && sy < sheet.Height();
        ASSERT_EQ(PixelAt(piece, x, y), inside ? PixelAt(sheet, sx, sy) : 0u) << x << "," << y;
      }
    }
  }
}

TEST(CropBitmap, ZeroWidthOrHeightGivesAnEmptyBitmap) {
  const TBitmap sheet = NumberedSheet(8, 8);
  for (const auto& [left, top, right, bottom] :
       {std::array{3, 0, 3, 5}, std::array{0, 4, 6, 4}, std::array{9, 9, 9, 9}}) {
    // The other dimension is kept: the first rectangle gives width 0 and height 5, and still
    // counts as empty.
    const TBitmap piece = CropBitmap(sheet, left, top, right, bottom);
    EXPECT_EQ(piece.Width(), right - left);
    EXPECT_EQ(piece.Height(), bottom - top);
    EXPECT_TRUE(piece.Empty());
  }
}

TEST(CropBitmap, OfALoadedSheet) {
  // The sheet as the reader gives it: crops see rows top first whatever the file's order.
  const BmpPicture picture = SmallPicture();
  for (const bool top_down : {false, true}) {
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    WriteBytes(dir / "gen.bmp", WriteBmp(picture, BmpOptions().Bits(24).TopDown(top_down)));
    // Row 1, columns 1 and 2. If the rows came out upside down, the piece would hold 0x445566 and
    // 0x778899 instead.
    const TBitmap piece = CropBitmap(LoadBitmap32("gen.bmp"), 1, 1, 3, 2);
    ExpectPicture(piece, BmpPicture{2, 1, {0xDDEEFF, 0x010203}});
  }
}

}  // namespace
}  // namespace skinslice::imaging_bitmap_ops_test
