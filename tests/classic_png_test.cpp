// The PNG files of classic/: a palette image up to 256 colours (1, 4 or 8 bits per index), 8-bit
// RGB beyond; libpng decodes each to the bitmap's pixels.
#include <gtest/gtest.h>

#include <string>

#include "classic/classic_png.h"
#include "platform/output_folder.h"
#include "support/png_decode.h"
#include "support/temp_dir.h"

namespace skinslice::classic::classic_png_test {
namespace {

// width x height, colours 0 ... colours - 1 spread over the picture (the fourth byte set, which
// is no part of a pixel).
TBitmap Picture(int32_t width, int32_t height, uint32_t colours) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t k = static_cast<uint32_t>(x + y * width) % colours;
      row[x] = 0xAB000000u | (k * 0x9E3779u & 0xFFFFFF);
    }
  }
  return bitmap;
}

TEST(ClassicPng, PaletteUpTo256ColoursElseRgb) {
  const struct {
    int32_t width, height;
    uint32_t colours;
    int color_type, bit_depth;
  } cases[] = {
      {1, 1, 1, 3, 1},     {13, 3, 2, 3, 1},    {9, 5, 3, 3, 4},    {17, 4, 16, 3, 4},   {8, 8, 17, 3, 8},
      {31, 17, 256, 3, 8}, {31, 17, 257, 2, 8}, {275, 116, 4000, 2, 8}, {3, 700, 200, 3, 8},
  };
  test::TempDir dir;
  const OutputFolder folder = OutputFolder::Open(dir.Path().string());
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.colours);
    const TBitmap bitmap = Picture(c.width, c.height, c.colours);
    SaveClassicPng(bitmap, folder, "sheet.png");
    const test::DecodedPng png = test::DecodePngFile(dir / "sheet.png");
    EXPECT_EQ(png.color_type, c.color_type) << label;
    EXPECT_EQ(png.bit_depth, c.bit_depth) << label;
    ASSERT_EQ(png.width, static_cast<uint32_t>(c.width)) << label;
    ASSERT_EQ(png.height, static_cast<uint32_t>(c.height)) << label;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        ASSERT_EQ(png.Rgb(x, y), bitmap.ScanLine(y)[x] & 0xFFFFFF) << label << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace skinslice::classic::classic_png_test
