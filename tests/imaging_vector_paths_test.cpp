// The BMP reader's wide loop for 24-bit rows (four pixels a step) against the picture the test
// writer stored, for every width around a step's end and with full-range bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/bmp_reader.h"
#include "support/bmp_writer.h"

namespace skinslice::imaging_vector_paths_test {
namespace {

TEST(ImagingVectorPathsTest, TwentyFourBitRowsDecodeToTheStoredPixelsForEveryWidth) {
  uint32_t state = 0x2545F491;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int32_t width = 1; width <= 40; ++width) {
    for (const bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message() << "width " << width << (top_down ? ", top down" : ", bottom up"));
      test::BmpPicture picture{width, 3, {}};
      for (int32_t i = 0; i < width * 3; ++i) picture.pixels.push_back(next() & 0xFFFFFF);
      const TBitmap bitmap = DecodeBmp(test::WriteBmp(picture, test::BmpOptions().Bits(24).TopDown(top_down)));
      ASSERT_EQ(bitmap.Width(), width);
      ASSERT_EQ(bitmap.Height(), 3);
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          EXPECT_EQ(bitmap.ScanLine(y)[x], picture.At(x, y)) << "x " << x << " y " << y;
        }
      }
    }
  }
}

// The last row of a file cut short: the wide loop must stop at the bytes that are there.
TEST(ImagingVectorPathsTest, ACutLastRowDecodesTheBytesThatArePresent) {
  const int32_t width = 16;
  test::BmpPicture picture{width, 1, {}};
  for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(0x010203u * static_cast<uint32_t>(x + 1));
  std::vector<uint8_t> bytes = test::WriteBmp(picture, test::BmpOptions().Bits(24));
  const size_t whole_pixels = 10;
  bytes.resize(bytes.size() - 3 * width + 3 * whole_pixels + 2);  // ten pixels and two stray bytes
  const TBitmap bitmap = DecodeBmp(bytes);
  for (int32_t x = 0; x < width; ++x) {
    EXPECT_EQ(bitmap.ScanLine(0)[x], static_cast<size_t>(x) < whole_pixels ? picture.At(x, 0) : 0u) << "x " << x;
  }
}

}  // namespace
}  // namespace skinslice::imaging_vector_paths_test
