// Capture of a 32-bit bitmap: header values, chunk list, and the bottom-up 24-bit image buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png/chunk_idat.h"
#include "png/chunk_ihdr.h"
#include "png/chunk_plte_trns.h"
#include "png/png_object.h"
#include "png_test_helpers.h"

namespace skinslice::png_capture_test {
namespace {

// Returns the chunk types in list order, each as a four-character string, so that a whole list can
// be compared at once.
std::vector<std::string> ListTypes(const TPNGObject& image) {
  std::vector<std::string> types;
  for (int32_t i = 0; i < image.Chunks().ItemCount(); ++i) {
    const ChunkType& type = image.Chunks().ItemAt(i)->TypeCode();
    types.emplace_back(type.begin(), type.end());
  }
  return types;
}

// Pixel (x, y) holds x in blue, y in green, 0x80 in red and a fourth byte that varies.
uint32_t Coordinates(int32_t x, int32_t y) {
  // For x 2 and y 1 the fourth byte is 2 * 31 + 1 = 63, which gives 0x3F800102. Coordinates must
  // stay below 256, or x would spill into green and y into red.
  return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8 | 0x80u << 16 | static_cast<uint32_t>(x * 31 + y) << 24;
}

TEST(PngCaptureTest, FiveByThreeGivesTheHeaderValuesAndTheChunkList) {
  TPNGObject image;
  image.CopyIn(test::MakeBitmap(5, 3, Coordinates));
  const TChunkIHDR& header = image.HeaderChunk();
  EXPECT_EQ(header.Width(), 5);
  EXPECT_EQ(header.Height(), 3);
  EXPECT_EQ(header.BitDepth(), 8);
  EXPECT_EQ(header.ColourType(), 2);
  EXPECT_EQ(header.CompressionMethod(), 0);
  EXPECT_EQ(header.FilterMethod(), 0);
  EXPECT_EQ(header.InterlaceMethod(), 0);
  // Five pixels take 15 bytes, and the row is filled up to 16.
  EXPECT_EQ(header.RowStride(), 16u);
  EXPECT_FALSE(header.UsesPalette());
  EXPECT_EQ(ListTypes(image), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_NE(dynamic_cast<TChunkIDAT*>(image.Chunks().ItemAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<TChunkIEND*>(image.Chunks().ItemAt(2)), nullptr);
  // Each chunk refers back to the image that holds it, which is how it reaches the header and the
  // image's settings.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(&image.Chunks().ItemAt(i)->OwnerImage(), &image);
}

TEST(PngCaptureTest, RowsStartOnFourByteBoundaries) {
  struct Case {
    int32_t width;
    size_t stride;
  };
  // The stride is three bytes a pixel rounded up to a multiple of four: width 4 needs exactly 12,
  // width 5 goes from 15 to 16, and width 7 from 21 to 24.
  const Case cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {7, 24}, {8, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TPNGObject image;
    image.CopyIn(test::MakeBitmap(c.width, 2, Coordinates));
    EXPECT_EQ(image.HeaderChunk().RowStride(), c.stride);
    // The size counts the padding of both rows, not just the pixel bytes.
    EXPECT_EQ(image.HeaderChunk().ImageSize(), 2 * c.stride);
  }
}

TEST(PngCaptureTest, BufferIsBottomUpBlueGreenRedWithZeroPadding) {
  const int32_t width = 5;
  const int32_t height = 3;
  TPNGObject image;
  image.CopyIn(test::MakeBitmap(width, height, Coordinates));
  const TChunkIHDR& header = image.HeaderChunk();
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* bytes = header.PixelBits() + header.RowStride() * static_cast<size_t>(row);
    const int32_t y = height - 1 - row;  // the first buffer row is the bottom row
    for (int32_t x = 0; x < width; ++x) {
      SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
      EXPECT_EQ(bytes[3 * x], x);
      EXPECT_EQ(bytes[3 * x + 1], y);
      EXPECT_EQ(bytes[3 * x + 2], 0x80);
    }
    // At width 5 the pixels end at byte 14, so byte 15 is the one padding byte.
    for (size_t pad = 3 * width; pad < header.RowStride(); ++pad) EXPECT_EQ(bytes[pad], 0);
  }
}

// One pixel fills three bytes of a four-byte row, so bytes[3] is padding. It must stay zero
// whatever the source pixel's top byte holds, which a plain copy of the 32-bit value would break.
TEST(PngCaptureTest, TheFourthByteIsNotKept) {
  for (const uint32_t fourth : {0x00u, 0x7Fu, 0xFFu}) {
    SCOPED_TRACE(fourth);
    TPNGObject image;
    image.CopyIn(test::MakeBitmap(1, 1, [&](int32_t, int32_t) { return fourth << 24 | 0x112233u; }));
    const uint8_t* bytes = image.HeaderChunk().PixelBits();
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x00);
  }
}

TEST(PngCaptureTest, ASecondCaptureReplacesTheChunksAndKeepsTheSettings) {
  TPNGObject image;
  TBitmap first = test::MakeBitmap(5, 3, Coordinates);
  first.SetTransparent(true);
  image.CopyIn(first);
  // The transparent bitmap brings a tRNS chunk, so the list has four entries here. The three after
  // the second capture show that the old list was dropped, not added to.
  ASSERT_EQ(image.Chunks().ItemCount(), 4);
  // These settings belong to the image and not to its chunks, so they outlive the replaced list.
  image.SetDeflateLevel(2);
  image.SetRowFilterSet(0x0C);
  image.SetIdatLimit(70000);

  image.CopyIn(test::MakeBitmap(2, 7, Coordinates));
  EXPECT_EQ(ListTypes(image), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(image.HeaderChunk().Width(), 2);
  EXPECT_EQ(image.HeaderChunk().Height(), 7);
  EXPECT_EQ(image.HeaderChunk().RowStride(), 8u);
  EXPECT_EQ(image.DeflateLevel(), 2);
  EXPECT_EQ(image.RowFilterSet(), 0x0C);
  EXPECT_EQ(image.IdatLimit(), 70000);
}

TEST(PngCaptureTest, TheImageKeepsItsOwnPixels) {
  TPNGObject image;
  {
    TBitmap bitmap = test::MakeBitmap(2, 1, [](int32_t, int32_t) { return 0x00ABCDEFu; });
    image.CopyIn(bitmap);
    // The source pixel is cleared and the bitmap then destroyed before the check, so the image
    // must hold a copy. The first byte is blue, the low byte of 0xABCDEF.
    bitmap.ScanLine(0)[0] = 0;
  }
  EXPECT_EQ(image.HeaderChunk().PixelBits()[0], 0xEF);
}

TEST(PngCaptureTest, ATransparentBitmapGivesATruecolourTransparencyChunk) {
  TBitmap bitmap = test::MakeBitmap(3, 2, Coordinates);
  bitmap.SetTransparent(true);
  // This colour value has red in its low byte, whereas the bitmap's pixels have blue there.
  bitmap.SetTransparentColor(0x302010);  // red 0x10, green 0x20, blue 0x30
  TPNGObject image;
  image.CopyIn(bitmap);
  // The transparency chunk stands before IDAT, as the PNG format requires.
  EXPECT_EQ(ListTypes(image), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));

  TMemoryStream stream;
  image.WriteToStream(stream);
  const auto chunks = test::ParseChunks(stream.Bytes());
  ASSERT_EQ(test::ChunkTypes(chunks), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
  // Each sample is written as 16 bits, high byte first, in the order red, green, blue.
  EXPECT_EQ(chunks[1].data, test::Hex("00 10 00 20 00 30"));
  EXPECT_TRUE(chunks[1].crc_ok);
}

// In a bitmap two rows high the bottom-left pixel is (0, 1). It alone differs from the rest, so a
// colour taken from another corner would show. Its top byte 0xFF does not reach the chunk.
TEST(PngCaptureTest, WithoutANamedColourTheBottomLeftPixelIsTransparent) {
  TBitmap bitmap = test::MakeBitmap(3, 2, [](int32_t x, int32_t y) {
    return x == 0 && y == 1 ? 0xFF0A0B0Cu : 0x00FFFFFFu;  // blue 0x0C, green 0x0B, red 0x0A
  });
  bitmap.SetTransparent(true);
  TPNGObject image;
  image.CopyIn(bitmap);
  auto* transparency = dynamic_cast<TChunktRNS*>(image.Chunks().ItemAt(1));
  ASSERT_NE(transparency, nullptr);
  ASSERT_EQ(transparency->BodySize(), 6u);
  EXPECT_EQ(std::vector<uint8_t>(transparency->AlphaValues().begin(), transparency->AlphaValues().begin() + 6),
            test::Hex("00 0A 00 0B 00 0C"));
}

// A bitmap without pixels still yields the complete chunk list, with both sizes zero.
TEST(PngCaptureTest, AnEmptyBitmapGivesAHeaderOfThatSize) {
  TPNGObject image;
  TBitmap empty;
  image.CopyIn(empty);
  EXPECT_EQ(ListTypes(image), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(image.HeaderChunk().Width(), 0);
  EXPECT_EQ(image.HeaderChunk().Height(), 0);
}

// The capture first gives the header a real buffer. The new sizes then ask for about 6.4 billion
// bytes a row and 1.4e19 in total. After the failure the pointer is null and the stride zero, so
// the old 1 by 1 buffer does not remain beside the new sizes.
TEST(PngCaptureTest, AnImageBufferTooLargeToHoldIsOutOfMemory) {
  TPNGObject image;
  image.CopyIn(test::MakeBitmap(1, 1, Coordinates));
  TChunkIHDR& header = image.HeaderChunk();
  header.SetWidth(INT32_MAX);
  header.SetHeight(INT32_MAX);
  try {
    header.AllocateImage();
    FAIL() << "allocated";
  } catch (const EOutOfMemory& error) {
    EXPECT_EQ(error.Message(), "Out of memory");
  }
  EXPECT_EQ(header.PixelBits(), nullptr);
  EXPECT_EQ(header.RowStride(), 0u);
}

}  // namespace
}  // namespace skinslice::png_capture_test
