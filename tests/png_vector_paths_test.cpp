// The writer's wide loops (16 bytes a step, several pixels a step, eight CRC bytes a step)
// against plain restatements, over the inputs where such loops go wrong: every Paeth input
// triple, full-range bytes, counts that would overflow a byte-wide lane, every length around a
// step's end, and buffers that are not cleared before they are written.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "png/chunk_ihdr.h"
#include "png/crc32.h"
#include "png/idat_encoder.h"
#include "png/png_object.h"
#include "png/row_filters.h"
#include "png_test_helpers.h"

namespace skinslice::png_vector_paths_test {
namespace {

int PlainPaeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

uint32_t PlainScore(const std::vector<uint8_t>& row) {
  uint32_t score = 0;
  for (size_t k = 2; k < row.size(); ++k) score += (row[k] == row[k - 1] || row[k] == row[k - 2]) ? 1 : 0;
  return score;
}

// With a stride of 65536, byte j of the second half has a = raw[j], c = prior[j] and b =
// prior[65536 + j]: one row per value of b puts every (a, b, c) under the filter once.
TEST(PngVectorPathsTest, PaethMatchesThePredictorForEveryInputTriple) {
  constexpr size_t kStride = 65536;
  std::vector<uint8_t> raw(2 * kStride), prior(2 * kStride), out(2 * kStride);
  for (size_t j = 0; j < kStride; ++j) {
    raw[j] = static_cast<uint8_t>(j >> 8);
    prior[j] = static_cast<uint8_t>(j);
  }
  size_t mismatches = 0;
  for (int b = 0; b < 256; ++b) {
    for (size_t j = 0; j < kStride; ++j) {
      prior[kStride + j] = static_cast<uint8_t>(b);
      raw[kStride + j] = static_cast<uint8_t>(j * 7 + static_cast<size_t>(b));
    }
    FilterPaeth(raw.data(), prior.data(), out.data(), raw.size(), kStride);
    for (size_t j = 0; j < kStride; ++j) {
      const int a = raw[j], c = prior[j];
      const auto expected = static_cast<uint8_t>(raw[kStride + j] - PlainPaeth(a, b, c));
      if (out[kStride + j] != expected && ++mismatches <= 5) {
        ADD_FAILURE() << "a " << a << " b " << b << " c " << c << ": " << int{out[kStride + j]} << " instead of "
                      << int{expected};
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(PngVectorPathsTest, FiltersMatchPlainRestatementsOnFullRangeBytes) {
  test::Noise noise(11);
  for (const size_t stride : {size_t{1}, size_t{3}, size_t{4}}) {
    for (size_t size = 0; size <= 100; ++size) {
      SCOPED_TRACE(testing::Message() << "stride " << stride << " size " << size);
      std::vector<uint8_t> raw(size), prior(size);
      for (auto& b : raw) b = static_cast<uint8_t>(noise.Next());
      for (auto& b : prior) b = static_cast<uint8_t>(noise.Next());
      std::vector<uint8_t> average(size + 1, 0xEE), paeth(size + 1, 0xEE);
      FilterAverage(raw.data(), prior.data(), average.data(), size, stride);
      FilterPaeth(raw.data(), prior.data(), paeth.data(), size, stride);
      EXPECT_EQ(average.back(), 0xEE);
      EXPECT_EQ(paeth.back(), 0xEE);
      for (size_t i = 0; i < size; ++i) {
        const int a = i >= stride ? raw[i - stride] : 0;
        const int b = prior[i];
        const int c = i >= stride ? prior[i - stride] : 0;
        EXPECT_EQ(average[i], static_cast<uint8_t>(raw[i] - (a + b) / 2)) << "byte " << i;
        EXPECT_EQ(paeth[i], static_cast<uint8_t>(raw[i] - PlainPaeth(a, b, c))) << "byte " << i;
      }
    }
  }
}

TEST(PngVectorPathsTest, ScoreMatchesAPlainCountOnRowsOfEveryKindAndLength) {
  test::Noise noise(12);
  struct Kind {
    const char* name;
    uint32_t values;  // bytes drawn from 0 … values − 1
  };
  const Kind kinds[] = {{"one value: every position counts", 1}, {"two values", 2}, {"full range", 256}};
  // Lengths around 16-byte steps, and past 255 steps, where a byte-wide lane count would wrap.
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= 70; ++size) sizes.push_back(size);
  for (size_t size = 16 * 255 - 2; size <= 16 * 255 + 20; ++size) sizes.push_back(size);
  for (const size_t size : {size_t{2 * 16 * 255 + 2}, size_t{10000}, size_t{65537}}) sizes.push_back(size);
  for (const Kind& kind : kinds) {
    for (const size_t size : sizes) {
      SCOPED_TRACE(testing::Message() << kind.name << ", size " << size);
      std::vector<uint8_t> row(size);
      for (auto& b : row) b = static_cast<uint8_t>(noise.Next() % kind.values);
      EXPECT_EQ(ScoreFilteredRow(row.data(), row.size()), PlainScore(row));
    }
  }
}

// The CRC bit by bit, straight from the polynomial: no table at all.
uint32_t BitwiseCrc(uint32_t crc, const std::vector<uint8_t>& bytes) {
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc;
}

TEST(PngVectorPathsTest, CrcMatchesTheBitwiseCrcForEveryLengthAndStartingRegister) {
  test::Noise noise(13);
  for (size_t size = 0; size <= 80; ++size) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(noise.Next());
    for (const uint32_t start : {0xFFFFFFFFu, 0u, 0x12345678u}) {
      EXPECT_EQ(PngCrcUpdate(start, bytes.data(), bytes.size()), BitwiseCrc(start, bytes)) << "size " << size;
    }
  }
  // A run split anywhere gives the register of the whole run.
  std::vector<uint8_t> bytes(100);
  for (auto& b : bytes) b = static_cast<uint8_t>(noise.Next());
  for (size_t split = 0; split <= bytes.size(); ++split) {
    const uint32_t first = PngCrcUpdate(0xFFFFFFFFu, bytes.data(), split);
    EXPECT_EQ(PngCrcUpdate(first, bytes.data() + split, bytes.size() - split), BitwiseCrc(0xFFFFFFFFu, bytes));
  }
}

TEST(PngVectorPathsTest, RowConversionSwapsBlueAndRedForEveryWidth) {
  test::Noise noise(14);
  std::array<uint8_t, 256> identity{};
  for (size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<uint8_t>(i);
  for (size_t width = 0; width <= 40; ++width) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    std::vector<uint8_t> source(3 * width);
    for (auto& b : source) b = static_cast<uint8_t>(noise.Next());
    std::vector<uint8_t> fast(3 * width + 1, 0xEE), table(3 * width + 1, 0xEE);
    ConvertRowRgb8(source.data(), fast.data(), width);
    ConvertRowRgb8(source.data(), table.data(), width, identity);
    EXPECT_EQ(fast.back(), 0xEE);
    for (size_t x = 0; x < width; ++x) {
      EXPECT_EQ(fast[3 * x], source[3 * x + 2]) << "pixel " << x;
      EXPECT_EQ(fast[3 * x + 1], source[3 * x + 1]) << "pixel " << x;
      EXPECT_EQ(fast[3 * x + 2], source[3 * x]) << "pixel " << x;
    }
    EXPECT_EQ(fast, table);
  }
}

// The capture writes the buffer without clearing it first: every pixel byte and every padding
// byte must be written, whatever the allocator hands out (here, memory a noisier capture of the
// same size has just given back).
TEST(PngVectorPathsTest, CaptureWritesEveryPixelAndZeroPaddingForEveryWidth) {
  test::Noise noise(15);
  for (int32_t width = 1; width <= 40; ++width) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    const int32_t height = 3;
    {
      TPNGObject dirty;
      dirty.CopyIn(test::MakeBitmap(width, height, [&](int32_t, int32_t) { return noise.Next() | 0xFFFFFFu; }));
    }
    const TBitmap bitmap = test::MakeBitmap(width, height, [&](int32_t, int32_t) { return noise.Next(); });
    TPNGObject image;
    image.CopyIn(bitmap);
    const TChunkIHDR& header = image.HeaderChunk();
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = header.PixelBits() + header.RowStride() * static_cast<size_t>(height - 1 - y);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t pixel = bitmap.ScanLine(y)[x];
        EXPECT_EQ(row[3 * x], static_cast<uint8_t>(pixel)) << "x " << x << " y " << y;
        EXPECT_EQ(row[3 * x + 1], static_cast<uint8_t>(pixel >> 8)) << "x " << x << " y " << y;
        EXPECT_EQ(row[3 * x + 2], static_cast<uint8_t>(pixel >> 16)) << "x " << x << " y " << y;
      }
      for (size_t pad = 3 * static_cast<size_t>(width); pad < header.RowStride(); ++pad) {
        EXPECT_EQ(row[pad], 0) << "padding byte " << pad << " of y " << y;
      }
    }
  }
}

}  // namespace
}  // namespace skinslice::png_vector_paths_test
