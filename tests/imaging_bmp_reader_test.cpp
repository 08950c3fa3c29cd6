// The BMP reader: every file variant of one picture loads to the same pixels, hand-made RLE
// streams, damaged and hostile files end in the right error, without crashing or touching memory
// in proportion to what a header merely declares.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imaging/bitmap_ops.h"
#include "imaging/bmp_reader.h"
#include "platform/exceptions.h"
#include "support/bmp_writer.h"

namespace skinslice::imaging_bmp_reader_test {
namespace {

using test::BmpOptions;
using test::BmpPicture;
using test::PatchU16;
using test::PatchU32;
using test::WriteBmp;
using Compression = test::BmpCompression;

// Decodes an exactly sized copy: a vector's spare capacity would hide a read past the file's
// end from the address sanitizer.
TBitmap Decode(const std::vector<uint8_t>& bytes) {
  // With no input bytes this is still a valid zero-length array, so the empty file takes the same
  // path. The copy is freed on return, so every later PixelAt reads a bitmap whose source bytes
  // are gone, and one that still pointed into them would show up under the address sanitizer.
  const auto copy = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return DecodeBmp(std::span<const uint8_t>(copy.get(), bytes.size()));
}

// Channel values that survive every encoding: a 5-bit channel widened by repeating its top bits
// gives v * 8 + v / 4; the green values also survive 6 bits.
uint32_t Exact5(uint32_t v) { return v * 8 + v / 4; }
// Each value comes back unchanged from both widths: 231 is 28 in 5 bits (28 * 8 + 7) and 57 in 6
// bits (57 * 4 + 3). Exact5(4) = 33 would not do, because its top 6 bits are 8 and widen to 32.
constexpr uint32_t kExactGreen[8] = {0, 8, 16, 24, 231, 239, 247, 255};

// 256 distinct colours, each exact in 5-5-5 and 5-6-5.
uint32_t PaletteColour(uint32_t i) {
  // i must be below 256, or the green lookup runs off its table. Green identifies i / 32 and red
  // identifies i % 32, which makes the colours distinct. None of them is 0: red is 0 only when i %
  // 32 is 0, and blue is then Exact5(3) = 24. Tests can therefore tell a decoded pixel from an
  // untouched one. Example: i = 5 gives red 41, green 0, blue 49, that is 0x290031.
  return Exact5((i * 7 + 3) % 32) | (kExactGreen[i / 32] << 8) | (Exact5(i % 32) << 16);
}

// A 37 × 5 picture with `colours` colours: a plain run, an alternating pair, then a mix, so that
// RLE writes encoded runs, pair runs and absolute runs. 37 leaves padding at every bit count.
BmpPicture TestPicture(uint32_t colours) {
  // Pixels are appended from the top row down and left to right, whatever row order the file will
  // use.
  BmpPicture picture{37, 5, {}};
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      uint32_t index;
      if (x < 8) {
        // The index depends on y alone, so the first eight pixels of a row are equal. The bottom
        // row starts with eight of index 4 and goes on with index 5.
        index = static_cast<uint32_t>(y);
      } else if (x < 16) {
        index = static_cast<uint32_t>(x % 2 == 0 ? y + 1 : y + 2);
      } else {
        index = static_cast<uint32_t>(x * 7 + y * 31);
      }
      // The modulo keeps the index inside the requested number of colours, so the picture fits a
      // palette of that size.
      picture.pixels.push_back(PaletteColour(index % colours));
    }
  }
  return picture;
}

// Compares every pixel; the first difference is reported.
::testing::AssertionResult SamePixels(const TBitmap& bitmap, const BmpPicture& picture,
                                      uint32_t compared_bits = 0xFFFFFFFF) {
  // The sizes are compared before any pixel, because PixelAt throws outside the bitmap and would
  // hide the real difference.
  if (bitmap.Width() != picture.width || bitmap.Height() != picture.height) {
    return ::testing::AssertionFailure() << "size " << bitmap.Width() << "x" << bitmap.Height() << ", expected "
                                         << picture.width << "x" << picture.height;
  }
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      // The mask applies to both sides. The default compares the fourth byte too; 0x00FFFFFF
      // leaves it out.
      const uint32_t got = PixelAt(bitmap, x, y) & compared_bits;
      const uint32_t want = picture.At(x, y) & compared_bits;
      if (got != want) {
        // The coordinates are streamed before std::hex, which stays in force for what follows, so
        // they print in decimal and the two pixels in hexadecimal.
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Every variant of the same picture.

struct Variant {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  std::string name;
  BmpOptions options;
};

// Builds the parameter list in two sweeps, the plain bit counts and then the compressed forms,
// each crossed with the header sizes, and ends with single cases that need only one header.
std::vector<Variant> AllVariants() {
  std::vector<Variant> variants;
  auto add = [&](std::string name, BmpOptions options) { variants.push_back({std::move(name), options}); };
  // The 12-byte header is left out here and added separately: it has no compression field and its
  // height is unsigned, so it gets neither compressed nor top-down variants.
  const uint32_t windows_headers[] = {40, 52, 56, 64, 108, 124};
  for (const uint16_t bits : {1, 4, 8, 16, 24, 32}) {
    add("Core12_" + std::to_string(bits) + "bit", BmpOptions().Header(12).Bits(bits));
    for (const uint32_t header : windows_headers) {
      const std::string prefix = "Header" + std::to_string(header) + "_" + std::to_string(bits) + "bit";
      add(prefix + "_BottomUp", BmpOptions().Header(header).Bits(bits));
      add(prefix + "_TopDown", BmpOptions().Header(header).Bits(bits).TopDown());
    }
  }
  // Bit fields go with 16 and 32 bits only, since the reader rejects them at other counts. The
  // masks lie after a 40-byte header but inside the longer ones, so every header size is worth a
  // run.
  for (const uint32_t header : windows_headers) {
    const std::string prefix = "Header" + std::to_string(header);
    for (const bool top_down : {false, true}) {
      const std::string order = top_down ? "_TopDown" : "_BottomUp";
      add(prefix + "_16bit565" + order, BmpOptions()
                                            .Header(header)
                                            .Bits(16)
                                            .Compress(Compression::kBitFields)
                                            .Masks(test::kBmpMasks565)
                                            .TopDown(top_down));
      // Selects the same layout that uncompressed 16-bit files have, but through explicit masks,
      // so both routes must give the same pixels.
      add(prefix + "_16bit555Fields" + order, BmpOptions()
                                                  .Header(header)
                                                  .Bits(16)
                                                  .Compress(Compression::kBitFields)
                                                  .Masks(test::kBmpMasks555)
                                                  .TopDown(top_down));
      add(prefix + "_32bitFields" + order,
          BmpOptions().Header(header).Bits(32).Compress(Compression::kBitFields).TopDown(top_down));
    }
    // RLE appears bottom-up only, because a top-down RLE file is an error, as ErrorTable checks.
    add(prefix + "_Rle8", BmpOptions().Header(header).Bits(8).Compress(Compression::kRle8));
    add(prefix + "_Rle4", BmpOptions().Header(header).Bits(4).Compress(Compression::kRle4));
  }
  // Masks other than the usual ones: channels in another order, and 10 bits wide.
  add("Header40_32bitFieldsReordered", BmpOptions()
                                           .Bits(32)
                                           .Compress(Compression::kBitFields)
                                           .Masks(test::BmpMasks{0x000000FF, 0x00FF0000, 0xFF000000, 0}));
  // A 56-byte header has room for the fourth mask as well. The channels are 10 bits wide, so the
  // reader has to narrow them to 8 bits instead of widening them.
  add("Header56_32bitFields101010", BmpOptions()
                                        .Header(56)
                                        .Bits(32)
                                        .Compress(Compression::kBitFields)
                                        .Masks(test::BmpMasks{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}));
  add("Header40_16bitFieldsReordered",
      BmpOptions().Bits(16).Compress(Compression::kBitFields).Masks(test::BmpMasks{0x001F, 0x07E0, 0xF800, 0}));
  // Image-size field 0: the length comes from the stride.
  add("Header40_24bitNoImageSize", BmpOptions().Bits(24).ImageSize(0));
  // Without a length the reader takes stride × height bytes as the stream, here 40 × 5 = 200, so
  // the encoded picture has to fit in that.
  add("Header40_Rle8NoImageSize", BmpOptions().Bits(8).Compress(Compression::kRle8).ImageSize(0));
  return variants;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Variant's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

class EveryVariant : public ::testing::TestWithParam<Variant> {};

// Writes each picture in the variant's format and decodes it again. The expected pixels come from
// the picture itself, not from another decode.
TEST_P(EveryVariant, LoadsTheSamePixels) {
  const BmpOptions& options = GetParam().options;
  // The largest number of colours a palette of this depth can index: 2 at 1 bit, 16 at 4 bits, 256
  // at 8 bits. Deeper formats have no such limit, and 256 lets all three pictures through.
  const uint32_t capacity = options.bit_count <= 8 ? 1u << options.bit_count : 256;
  int pictures = 0;
  for (const uint32_t colours : {2u, 16u, 200u}) {
    // A picture with more colours than the palette holds could not be stored without loss, so it
    // is left out for this variant.
    if (colours > capacity) continue;
    SCOPED_TRACE(std::to_string(colours) + " colours");
    const BmpPicture picture = TestPicture(colours);
    EXPECT_TRUE(SamePixels(Decode(WriteBmp(picture, options)), picture));
    ++pictures;
  }
  // Keeps the test from passing with nothing compared. The 2-colour picture fits even 1 bit, so at
  // least one must have run.
  EXPECT_GT(pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(BmpReader, EveryVariant, ::testing::ValuesIn(AllVariants()),
                         [](const ::testing::TestParamInfo<Variant>& variant) { return variant.param.name; });

// ---------------------------------------------------------------------------------------------
// Twins, the fourth byte, gaps and colour tables.

TEST(BmpReader, TwinFilesGiveEqualPixels) {
  // Both twins can hold all 200 colours, and the fourth byte of every colour is 0, so 32-bit
  // values can be compared directly.
  const BmpPicture picture = TestPicture(200);
  struct Twins {
    const char* name;
    BmpOptions first;
    BmpOptions second;
  };
  const Twins cases[] = {
      {"8-bit palette and 24-bit", BmpOptions().Bits(8), BmpOptions().Bits(24)},
      {"top-down and bottom-up", BmpOptions().Bits(24).TopDown(), BmpOptions().Bits(24)},
      {"OS/2 and Windows", BmpOptions().Header(12).Bits(8), BmpOptions().Header(40).Bits(8)},
      {"RLE8 and uncompressed", BmpOptions().Bits(8).Compress(Compression::kRle8), BmpOptions().Bits(8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitmap first = Decode(WriteBmp(picture, c.first));
    const TBitmap second = Decode(WriteBmp(picture, c.second));
    // A size mismatch ends the test here, before the loops index the second bitmap with the first
    // one's bounds.
    ASSERT_EQ(first.Width(), second.Width());
    ASSERT_EQ(first.Height(), second.Height());
    for (int32_t y = 0; y < first.Height(); ++y) {
      for (int32_t x = 0; x < first.Width(); ++x)
        ASSERT_EQ(PixelAt(first, x, y), PixelAt(second, x, y)) << x << "," << y;
    }
    // Equality alone would also hold if both files were decoded wrongly in the same way; this ties
    // the pair to the picture.
    EXPECT_TRUE(SamePixels(first, picture));
  }
}

TEST(BmpReader, FourthByteIsKeptOnlyFor32BitsWithoutMasks) {
  // The first two pixels of the top row share the colour FF0000 and differ only in the fourth
  // byte, 0x00 against 0x80. They stay different when that byte is kept and become equal when it
  // is dropped.
  BmpPicture picture{
      4, 2, {0x00FF0000, 0x80FF0000, 0xFF123456, 0x01000000, 0x7F00FF00, 0x00000001, 0xC0C0C0C0, 0x22334455}};
  // Without masks: as stored, so equal colours with different fourth bytes differ.
  const TBitmap kept = Decode(WriteBmp(picture, BmpOptions().Bits(32)));
  EXPECT_TRUE(SamePixels(kept, picture));
  EXPECT_NE(PixelAt(kept, 0, 0), PixelAt(kept, 1, 0));
  EXPECT_EQ(PixelAt(kept, 1, 0), 0x80FF0000u);
  // With masks (the writer puts the fourth byte under an alpha mask) and at other bit counts: 0.
  const BmpOptions dropped[] = {
      BmpOptions().Header(40).Bits(32).Compress(Compression::kBitFields),
      BmpOptions().Header(56).Bits(32).Compress(Compression::kBitFields),
      BmpOptions().Header(124).Bits(32).Compress(Compression::kBitFields),
      BmpOptions().Header(124).Bits(24),
  };
  for (const auto& options : dropped) {
    SCOPED_TRACE(options.header_size);
    const TBitmap bitmap = Decode(WriteBmp(picture, options));
    // The colour channels must survive even though the fourth byte does not, so the comparison
    // leaves that byte out.
    EXPECT_TRUE(SamePixels(bitmap, picture, 0x00FFFFFF));
    // The top row was stored with fourth bytes 00, 80, FF and 01, so three of these four pixels
    // show whether the byte was cleared.
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(bitmap, x, 0) >> 24, 0u);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), PixelAt(bitmap, 1, 0));
  }
}

TEST(BmpReader, PixelDataIsFoundThroughTheFileHeaderOffset) {
  const BmpPicture picture = TestPicture(16);
  // A reader that went on directly after the table or the masks would start too early by the gap.
  // Most gaps are not multiples of 4, so rounding the position up to an aligned one would not find
  // the pixels either.
  const BmpOptions cases[] = {
      BmpOptions().Bits(4).Gap(1),
      BmpOptions().Bits(8).Gap(37),
      BmpOptions().Bits(24).Gap(2),
      BmpOptions().Header(12).Bits(8).Gap(5),
      BmpOptions().Bits(16).Compress(Compression::kBitFields).Gap(6),
      BmpOptions().Bits(8).Compress(Compression::kRle8).Gap(9),
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(std::to_string(options.bit_count) + " bits, gap " + std::to_string(options.gap));
    EXPECT_TRUE(SamePixels(Decode(WriteBmp(picture, options)), picture));
  }
}

TEST(BmpReader, AnOffsetInsideTheHeadersOrAtOrPastTheEndIsIgnored) {
  const BmpPicture picture = TestPicture(16);
  const auto size = static_cast<uint32_t>(WriteBmp(picture, BmpOptions().Bits(8).ColorsUsed(16)).size());
  // The 16-entry table ends at 54 + 16 * 4 = 118, and the file at 118 + 5 * 40 = 318. So 117 is
  // the last offset that is still too small, and 318 the first that is too large. The file has no
  // gap, so falling back to the byte after the table gives the right pixels.
  for (const uint32_t offset : {0u, 14u, 54u + 16u * 4u - 1u, size, size + 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(offset);
    auto bytes = WriteBmp(picture, BmpOptions().Bits(8).ColorsUsed(16));
    PatchU32(bytes, test::kBmpOffsetField, offset);
    EXPECT_TRUE(SamePixels(Decode(bytes), picture));
  }
}

TEST(BmpReader, AnOffsetAtTheLastByteReadsThatByteOnly) {
  const BmpPicture picture = TestPicture(16);
  auto bytes = WriteBmp(picture, BmpOptions().Bits(8).ColorsUsed(16));
  // A row takes 37 bytes and 3 of padding, and the top row is stored last, so the file ends in a
  // padding byte. The expected colour relies on the writer's palette having PaletteColour(5) at
  // index 5.
  bytes.back() = 5;  // the top row's padding byte: the one index the offset points at
  PatchU32(bytes, test::kBmpOffsetField, static_cast<uint32_t>(bytes.size() - 1));
  const TBitmap bitmap = Decode(bytes);
  ASSERT_EQ(bitmap.Width(), picture.width);
  ASSERT_EQ(bitmap.Height(), picture.height);
  // Rows are stored bottom first: that index colours the bottom-left pixel; the rest stays 0.
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      // One byte is one pixel at 8 bits. It goes to column 0 of the first stored row, which is the
      // bottom one.
      const uint32_t expected = (x == 0 && y == bitmap.Height() - 1) ? PaletteColour(5) : 0u;
      ASSERT_EQ(PixelAt(bitmap, x, y), expected) << x << "," << y;
    }
  }
}

TEST(BmpReader, ColourTableSizes) {
  const BmpPicture picture = TestPicture(2);
  struct Case {
    const char* name;
    BmpOptions options;
  };
  // The count decides how many bytes to skip, not just how many entries to keep. With 300 entries
  // the table takes 1200 bytes; skipping only the 256 usable ones would start the pixels 176 bytes
  // early. At 24 bits the 5 entries colour nothing, yet their 20 bytes still come before the
  // pixels.
  const Case cases[] = {
      {"8-bit, exactly the colours used", BmpOptions().Bits(8).ColorsUsed(2)},
      {"8-bit, 300 entries: the first 256 kept, the rest skipped", BmpOptions().Bits(8).ColorsUsed(300)},
      {"1-bit, 256 entries", BmpOptions().Bits(1).ColorsUsed(256)},
      {"24-bit with a table", BmpOptions().Bits(24).ColorsUsed(5)},
      {"32-bit fields with a table", BmpOptions().Bits(32).Compress(Compression::kBitFields).ColorsUsed(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = WriteBmp(picture, c.options);
    EXPECT_TRUE(SamePixels(Decode(bytes), picture));
    // Without a usable offset the pixels are found only by walking the whole table.
    PatchU32(bytes, test::kBmpOffsetField, 0);
    EXPECT_TRUE(SamePixels(Decode(bytes), picture)) << "offset field 0";
  }
}

TEST(BmpReader, AnIndexPastTheTableGivesZero) {
  // The four colours become indices 0 to 3, while ColorsUsed(2) leaves room for two. Indices 2 and
  // 3 must read as 0, not as whatever follows the table.
  const BmpPicture picture{4, 1, {0x112233, 0x445566, 0x778899, 0xAABBCC}};
  // Two entries in the table, four indices in the pixels.
  const TBitmap bitmap = Decode(WriteBmp(picture, BmpOptions().Bits(8).ColorsUsed(2)));
  EXPECT_EQ(PixelAt(bitmap, 0, 0), 0x112233u);
  EXPECT_EQ(PixelAt(bitmap, 1, 0), 0x445566u);
  EXPECT_EQ(PixelAt(bitmap, 2, 0), 0u);
  EXPECT_EQ(PixelAt(bitmap, 3, 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Bit fields.

TEST(BmpReader, BitFieldChannelsWidenByRepeatingTheirTopBits) {
  // Each case gives one stored pixel value and the 0xRRGGBB it must become under the masks, which
  // are listed red, green, blue, alpha.
  struct Case {
    const char* name;
    uint16_t bits;
    test::BmpMasks masks;
    uint32_t stored;
    uint32_t expected;
  };
  // Widening repeats the bits from the top until 8 are filled: 5-bit 16 is 10000 and becomes
  // 10000100 = 0x84, 6-bit 32 is 100000 and becomes 10000010 = 0x82, and a single set bit becomes
  // 0xFF. In the last case the 7-bit blue 1000001 becomes 10000011 = 0x83. The mask with a hole
  // runs from bit 0 to bit 11, so 0xA05 counts as a 12-bit value and keeps its top 8 bits, 0xA0.
  const Case cases[] = {
      {"5-5-5 full", 16, test::kBmpMasks555, 0x7FFF, 0xFFFFFF},
      {"5-5-5 16/8/1", 16, test::kBmpMasks555, (16u << 10) | (8u << 5) | 1u, 0x844208},
      {"5-6-5 green 32", 16, test::kBmpMasks565, 32u << 5, 0x008200},
      {"5-6-5 green 1, red 1", 16, test::kBmpMasks565, (1u << 11) | (1u << 5), 0x080400},
      {"4-4-4", 16, {0x0F00, 0x00F0, 0x000F, 0}, 0x0A51, 0xAA5511},
      {"1-bit channels", 16, {0x4, 0x2, 0x1, 0}, 0x5, 0xFF00FF},
      {"zero mask gives 0", 16, {0, 0x00F0, 0x000F, 0}, 0xFFFF, 0x00FFFF},
      {"mask with a hole: its span counts", 32, {0x00000F0F, 0, 0, 0}, 0x00000A05, 0xA00000},
      {"12-bit channel keeps its top 8 bits", 32, {0, 0x00FFF000, 0, 0}, 0x00ABC000, 0x00AB00},
      {"mask in the top bit", 32, {0x80000000, 0, 0x7F000000, 0}, 0xC1000000, 0xFF0083},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A 1 × 1 file whose only pixel is written by hand.
    std::vector<uint8_t> data(4, 0);
    // Little-endian, lowest byte first. For a 16-bit pixel the last two bytes are 0 and serve as
    // the row's padding to 4 bytes.
    for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(c.stored >> (8 * i));
    // The masks follow the 40-byte header and lie inside the other two, and the result must not
    // depend on which.
    for (const uint32_t header : {40u, 52u, 124u}) {
      const auto bytes = WriteBmp(
          BmpPicture{1, 1, {0}},
          BmpOptions().Header(header).Bits(c.bits).Compress(Compression::kBitFields).Masks(c.masks).PixelData(data));
      EXPECT_EQ(PixelAt(Decode(bytes), 0, 0), c.expected) << "header " << header;
    }
  }
}

TEST(BmpReader, SixteenBitsWithoutCompressionAre555WhateverTheHeaderMasksSay) {
  // As 5-5-5 the value is 11111 00000 11111, giving FF00FF. Read through the 5-6-5 masks patched
  // in below it would be 7B82FF, so the expected value tells the two readings apart.
  const std::vector<uint8_t> data = {0x1F, 0x7C, 0, 0};  // 0x7C1F: red and blue full
  auto bytes = WriteBmp(BmpPicture{1, 1, {0}}, BmpOptions().Header(56).Bits(16).PixelData(data));
  // The red mask lies 40 bytes into the info header, which itself starts after the 14-byte file
  // header. Green and blue follow at 4-byte steps.
  PatchU32(bytes, 14 + 40, 0xF800);  // masks present but not asked for
  PatchU32(bytes, 14 + 44, 0x07E0);
  PatchU32(bytes, 14 + 48, 0x001F);
  EXPECT_EQ(PixelAt(Decode(bytes), 0, 0), 0xFF00FFu);
}

// ---------------------------------------------------------------------------------------------
// Short pixel data.

TEST(BmpReader, PixelDataShorterThanTheImageLeavesTheRestZero) {
  const BmpPicture picture = TestPicture(200);
  // 37 pixels take 111 bytes, padded to 112.
  const size_t stride24 = 37 * 3 + 1;
  struct Case {
    const char* name;
    BmpOptions options;
    // Rows are counted in file order, so in a bottom-up file the first one is the bottom row.
    int full_stored_rows;
    int pixels_in_next_row;
  };
  // Only whole pixels count. In the first case 17 bytes remain after two rows: five pixels and 2
  // bytes of a sixth, which stays 0. With 32-bit fields the size field allows 451 bytes: three
  // rows of 148, then 7 bytes, which hold one pixel. A plain 24-bit file ignores the field, so a
  // value of 1 still leaves both stored rows readable.
  const Case cases[] = {
      {"24-bit cut within row 3", BmpOptions().Bits(24).TruncateTo(54 + 2 * stride24 + 5 * 3 + 2), 2, 5},
      {"24-bit cut after the first row", BmpOptions().Bits(24).TruncateTo(54 + stride24), 1, 0},
      {"24-bit top-down cut within row 2", BmpOptions().Bits(24).TopDown().TruncateTo(54 + stride24 + 3), 1, 1},
      {"24-bit image-size field is not used", BmpOptions().Bits(24).ImageSize(1).TruncateTo(54 + 2 * stride24), 2, 0},
      {"32-bit fields limited by the image-size field",
       BmpOptions().Bits(32).Compress(Compression::kBitFields).ImageSize(37 * 4 * 3 + 7), 3, 1},
      {"8-bit cut within row 1", BmpOptions().Bits(8).TruncateTo(54 + 1024 + 36), 0, 36},
      {"no pixel data at all", BmpOptions().Bits(8).TruncateTo(54 + 1024), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitmap bitmap = Decode(WriteBmp(picture, c.options));
    ASSERT_EQ(bitmap.Width(), 37);
    ASSERT_EQ(bitmap.Height(), 5);
    for (int stored = 0; stored < 5; ++stored) {
      // Turns a position in the file into a bitmap row: stored row 0 is the bottom row, y = 4,
      // unless the file is top-down.
      const int32_t y = c.options.top_down ? stored : 4 - stored;
      // Rows before the cut are complete, the row at the cut has a partial count, and later rows
      // have nothing.
      const int present = stored < c.full_stored_rows ? 37 : stored == c.full_stored_rows ? c.pixels_in_next_row : 0;
      for (int32_t x = 0; x < 37; ++x) {
        // No colour in the picture is 0, so a 0 here can only be a pixel the data did not reach.
        ASSERT_EQ(PixelAt(bitmap, x, y), x < present ? picture.At(x, y) : 0u) << x << "," << y;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Hand-made RLE streams.

constexpr uint32_t kP0 = 0x101010, kP1 = 0x111111, kP2 = 0x222222, kP3 = 0x333333;

TEST(BmpReader, RleStreams) {
  constexpr Compression kRle8 = Compression::kRle8, kRle4 = Compression::kRle4;
  struct Case {
    const char* name;
    Compression compression;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> stream;
    std::vector<uint32_t> expected;                     // rows top to bottom
    // Optional, because 0 is itself a value to test: it asks for the length to come from the
    // stride, while unset leaves the writer's own value.
    std::optional<uint32_t> image_size = std::nullopt;  // the stream's length when unset
  };
  // Output is clipped at the row end, but input is still consumed in full. In the case where an
  // absolute run passes the row end, width 2 stores indices 1 and 2, drops 3 and skips the pad
  // byte; the next run is dropped, and after the end of line index 3 lands at column 0 of the top
  // row. In the last case 8 pixels at 4 bits give a stride of 4, so 4 × 2 = 8 bytes are read and
  // the run 08 11 is not reached.
  const Case cases[] = {
      {"RLE8: runs, absolute run with padding, end of line, delta, run clipped at the row end",
       kRle8,
       6,
       4,
       {0x03, 0x01,                          // bottom row: three of index 1
        0x00, 0x03, 0x02, 0x03, 0x01, 0x00,  // absolute 2, 3, 1 and a pad byte
        0x00, 0x00,                          // end of line: row 1 stays empty ...
        0x00, 0x02, 0x01, 0x01,              // ... delta: one right, one up, to row 2
        0x02, 0x02,                          // two of index 2 from column 1
        0x00, 0x00,                          // end of line: row 3
        0x09, 0x03,                          // nine of index 3: six fit
        0x02, 0x01,                          // past the row end: dropped, not wrapped
        0x00, 0x01},                         // end of bitmap
       {kP3, kP3, kP3, kP3, kP3, kP3,        //
        0,   kP2, kP2, 0,   0,   0,          //
        0,   0,   0,   0,   0,   0,          //
        kP1, kP1, kP1, kP2, kP3, kP1}},
      {"RLE8: data ending after a count byte", kRle8, 3, 1, {0x02, 0x01, 0x05}, {kP1, kP1, 0}},
      {"RLE8: absolute run cut short by the end of the data", kRle8, 4, 1, {0x00, 0x05, 0x01, 0x02}, {kP1, kP2, 0, 0}},
      {"RLE8: absolute run without its pad byte at the end of the data",
       kRle8,
       4,
       1,
       {0x00, 0x03, 0x01, 0x02, 0x03},
       {kP1, kP2, kP3, 0}},
      {"RLE8: nothing after the end of bitmap", kRle8, 3, 1, {0x01, 0x01, 0x00, 0x01, 0x02, 0x02}, {kP1, 0, 0}},
      {"RLE8: delta past the top ends the picture", kRle8, 2, 2, {0x00, 0x02, 0x00, 0x09, 0x01, 0x01}, {0, 0, 0, 0}},
      {"RLE8: a delta cut off by the end of the data reads nothing past it",
       kRle8,
       3,
       2,
       {0x01, 0x01, 0x00, 0x02, 0x01},
       {0, 0, 0,  //
        kP1, 0, 0},
       5},
      {"RLE8: height 0 gives an empty bitmap whatever the stream says", kRle8, 4, 0, {0x04, 0x01, 0x00, 0x01}, {}},
      {"RLE8: delta past the row end, then end of line",
       kRle8,
       2,
       2,
       {0x00, 0x02, 0xFF, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x02},
       {kP2, 0, 0, 0}},
      {"RLE8: absolute run past the row end keeps its padding",
       kRle8,
       2,
       2,
       {0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x03},
       {kP3, 0, kP1, kP2}},
      {"RLE8: index 0 is a colour, untouched pixels are 0",
       kRle8,
       3,
       1,
       {0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x01},
       {kP0, 0, kP1}},
      {"RLE4: pair runs, absolute runs with and without padding, delta",
       kRle4,
       8,
       2,
       {0x05, 0x12,                          // 1 2 1 2 1
        0x00, 0x03, 0x31, 0x20,              // absolute 3 1 2: two bytes, no pad
        0x00, 0x00,                          // end of line
        0x00, 0x05, 0x12, 0x31, 0x20, 0x00,  // absolute 1 2 3 1 2: three bytes and a pad
        0x00, 0x02, 0x01, 0x00,              // delta one right, same row
        0x02, 0x33,                          // 3 3
        0x00, 0x01},
       {kP1, kP2, kP3, kP1, kP2, 0, kP3, kP3,  //
        kP1, kP2, kP1, kP2, kP1, kP3, kP1, kP2}},
      {"RLE4: a run clipped at the row end",
       kRle4,
       3,
       2,
       {0x07, 0x12, 0x00, 0x00, 0x01, 0x30},
       {kP3, 0, 0, kP1, kP2, kP1}},
      {"RLE4: odd absolute run cut short", kRle4, 6, 1, {0x00, 0x07, 0x12, 0x30}, {kP1, kP2, kP3, kP0, 0, 0}},
      {"RLE4: image size 0 reads stride × height bytes (here 8) of the stream",
       kRle4,
       8,
       2,
       {0x05, 0x12, 0x00, 0x03, 0x31, 0x20, 0x00, 0x00, 0x08, 0x11, 0x00, 0x01},
       {0, 0, 0, 0, 0, 0, 0, 0,  //
        kP1, kP2, kP1, kP2, kP1, kP3, kP1, kP2},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Supplies only the dimensions; PixelData replaces whatever the writer would have encoded from
    // these pixels.
    BmpPicture blank{c.width, c.height, std::vector<uint32_t>(static_cast<size_t>(c.width) * c.height, kP0)};
    const bool rle8 = c.compression == Compression::kRle8;
    // The palette is fixed, so the indices in the streams have known colours. Entry 0 is not
    // black, which separates a written index 0 from a pixel that was not written.
    BmpOptions options =
        BmpOptions().Bits(rle8 ? 8 : 4).Compress(c.compression).Palette({kP0, kP1, kP2, kP3}).PixelData(c.stream);
    if (c.image_size) options.ImageSize(*c.image_size);
    const TBitmap bitmap = Decode(WriteBmp(blank, options));
    if (c.height == 0) {
      // Documented only as empty: 0 × 0 and width × 0 both qualify.
      EXPECT_TRUE(bitmap.Empty());
      EXPECT_EQ(bitmap.Height(), 0);
      // Such a case has no expected pixels and no row that PixelAt could read.
      continue;
    }
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        // Expected pixels are listed from the top row, although the stream fills the bottom row
        // first.
        EXPECT_EQ(PixelAt(bitmap, x, y), c.expected[static_cast<size_t>(y * c.width + x)]) << x << "," << y;
      }
    }
  }
}

TEST(BmpReader, RleStreamIsLimitedByTheImageSizeField) {
  const BmpPicture picture = TestPicture(200);
  const auto whole = WriteBmp(picture, BmpOptions().Bits(8).Compress(Compression::kRle8));
  // A field larger than the file is clipped to it.
  auto larger = whole;
  // Adding this length to the data's start in 32 bits would wrap around, so it has to be limited
  // by the bytes that are left.
  PatchU32(larger, test::kBmpImageSizeField, 0xFFFFFFFF);
  EXPECT_TRUE(SamePixels(Decode(larger), picture));
  // A field of 2 bytes lets one command through: the first run of the bottom row.
  auto shorter = whole;
  // The two bytes are count 8 and index 4, filling columns 0 to 7 of the bottom row, y = 4. Column
  // 8 and the row above come from later commands and must stay 0.
  PatchU32(shorter, test::kBmpImageSizeField, 2);
  const TBitmap bitmap = Decode(shorter);
  EXPECT_EQ(PixelAt(bitmap, 0, 4), picture.At(0, 4));
  EXPECT_EQ(PixelAt(bitmap, 7, 4), picture.At(7, 4));
  EXPECT_EQ(PixelAt(bitmap, 8, 4), 0u);
  EXPECT_EQ(PixelAt(bitmap, 0, 3), 0u);
}

// ---------------------------------------------------------------------------------------------
// Empty files and errors.

TEST(BmpReader, EmptyBitmaps) {
  // No bytes at all is a valid empty bitmap, whereas 1 to 13 bytes are a read error in ErrorTable.
  const TBitmap none = Decode({});
  EXPECT_EQ(none.Width(), 0);
  EXPECT_EQ(none.Height(), 0);
  try {
    PixelAt(none, 0, 0);
    // FAIL returns from the test, so the checks further down run only if the expected exception
    // came.
    FAIL() << "no error";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Scan line index out of range");
  }
  // A width or height of 0, even with data and a table after it.
  auto zero_width = WriteBmp(TestPicture(2), BmpOptions().Bits(8));
  // The file is written with a real size and then patched, so the table and pixel bytes are still
  // there and must be ignored.
  PatchU32(zero_width, test::kBmpWidthField, 0);
  EXPECT_TRUE(Decode(zero_width).Empty());
  auto zero_height = WriteBmp(TestPicture(2), BmpOptions().Bits(24).TopDown());
  PatchU32(zero_height, test::kBmpHeightField, 0);
  EXPECT_TRUE(Decode(zero_height).Empty());
  EXPECT_TRUE(Decode(WriteBmp(BmpPicture{0, 0, {}}, BmpOptions().Header(12).Bits(24))).Empty());
}

// The class is kept as text and compared with ClassName(), which lets one table mix different
// exception types.
struct ErrorCase {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string error_class;
  std::string message;
};

void ExpectError(const ErrorCase& c) {
  SCOPED_TRACE(c.name);
  try {
    Decode(c.bytes);
    // Not fatal, so the remaining entries of the table still run. An exception of a type not
    // derived from Exception passes through here and stops the test.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), c.error_class);
    EXPECT_EQ(e.Message(), c.message);
  }
}

// Takes the file by value, so the caller's original stays intact and can be the base of many
// cases. Width 2 writes a 16-bit field; any other width writes 32 bits.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t offset, uint32_t value, int width = 4) {
  if (width == 2) {
    PatchU16(bytes, offset, static_cast<uint16_t>(value));
  } else {
    PatchU32(bytes, offset, value);
  }
  return bytes;
}

// The size must not exceed the file's, since resize would then append zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(BmpReader, ErrorTable) {
  // The expected class follows the cause: running out of bytes is a read error, while a value that
  // is present but unacceptable is an invalid graphic. Where a file has both faults, the expected
  // error also fixes the order of the checks.
  const std::string read = "EReadError", invalid = "EInvalidGraphic";
  const std::string read_message = "Stream read error", invalid_message = "Bitmap image is not valid";
  const BmpPicture picture = TestPicture(16);
  const auto rgb24 = WriteBmp(picture, BmpOptions().Bits(24));
  const auto indexed8 = WriteBmp(picture, BmpOptions().Bits(8));
  const auto indexed4 = WriteBmp(picture, BmpOptions().Bits(4));
  const auto core8 = WriteBmp(picture, BmpOptions().Header(12).Bits(8));
  const auto v4 = WriteBmp(picture, BmpOptions().Header(108).Bits(24));
  const auto fields40 = WriteBmp(picture, BmpOptions().Bits(16).Compress(Compression::kBitFields));

  std::vector<ErrorCase> cases;
  // A file header takes 14 bytes, so every shorter non-empty file fails while that is being read.
  for (size_t size = 1; size <= 13; ++size)
    cases.push_back({std::to_string(size) + " bytes", Cut(rgb24, size), read, read_message});
  // The magic is wrong too, yet a read error is expected: the whole file header is read before its
  // magic is examined.
  cases.push_back({"13 bytes of nothing like a BMP", std::vector<uint8_t>(13, 'x'), read, read_message});
  // The characters are copied one by one because the last entry consists of zero bytes, which a C
  // string function would take as empty.
  for (const char* magic : {"BA", "MB", "bm", "\0\0"}) {
    auto bytes = rgb24;
    bytes[0] = static_cast<uint8_t>(magic[0]);
    bytes[1] = static_cast<uint8_t>(magic[1]);
    cases.push_back({std::string("magic ") + magic, bytes, invalid, invalid_message});
  }
  // The counterpart of the 13-byte case: once the 14 bytes are there, the wrong magic is reported
  // before the missing info header is noticed. The value is stored low byte first, so the file
  // starts with "BA".
  cases.push_back({"wrong magic, 14 bytes", Cut(Patched(rgb24, 0, 0x4142, 2), 14), invalid, invalid_message});
  cases.push_back({"planes 0", Patched(rgb24, test::kBmpPlanesField, 0, 2), invalid, invalid_message});
  cases.push_back({"planes 2", Patched(rgb24, test::kBmpPlanesField, 2, 2), invalid, invalid_message});
  // In the core header the planes follow a 4-byte size and two 2-byte dimensions, so they are at
  // 14 + 8 = 22.
  cases.push_back({"core header planes 3", Patched(core8, 22, 3, 2), invalid, invalid_message});
  // Truncated headers.
  cases.push_back({"no header size", Cut(rgb24, 14), read, read_message});
  cases.push_back({"half a header size", Cut(rgb24, 16), read, read_message});
  cases.push_back({"ends within the info header", Cut(rgb24, 14 + 20), read, read_message});
  cases.push_back({"ends one byte short of the info header", Cut(rgb24, 14 + 39), read, read_message});
  cases.push_back({"ends within a V4 header", Cut(v4, 14 + 100), read, read_message});
  cases.push_back({"ends within the core header", Cut(core8, 14 + 10), read, read_message});
  cases.push_back({"header size past the end", Patched(rgb24, test::kBmpHeaderSizeField, 100000), read, read_message});
  cases.push_back({"header size 2^32 - 1", Patched(rgb24, test::kBmpHeaderSizeField, 0xFFFFFFFF), read, read_message});
  // The file holds enough bytes for each of these, so the size itself is refused: below 40, only
  // 12 is a header.
  for (const uint32_t size : {0u, 4u, 11u, 13u, 16u, 39u}) {
    cases.push_back({"header size " + std::to_string(size), Patched(rgb24, test::kBmpHeaderSizeField, size), invalid,
                     invalid_message});
  }
  // Truncated masks and colour tables.
  cases.push_back({"ends within the masks", Cut(fields40, 54 + 8), read, read_message});
  cases.push_back({"ends before the masks", Cut(fields40, 54), read, read_message});
  // One byte short of 256 entries of 4 bytes. The core table below uses 3-byte entries after a
  // header ending at 14 + 12 = 26, and is also cut one byte short.
  cases.push_back({"ends within the colour table", Cut(indexed8, 54 + 1023), read, read_message});
  cases.push_back({"ends within a 4-bit colour table", Cut(indexed4, 54 + 10), read, read_message});
  cases.push_back({"ends within a core colour table", Cut(core8, 26 + 3 * 255 + 2), read, read_message});
  // 2^31 entries of 4 bytes are 2^33 bytes, which is 0 in 32-bit arithmetic. The length has to be
  // computed wider, or the table would seem to fit.
  cases.push_back({"colour count 2^31", Patched(indexed8, test::kBmpColorsUsedField, 0x80000000u), read, read_message});
  // The count matters at 24 bits too, where a table has no use for the pixels but is still walked.
  cases.push_back(
      {"colour count 2^32 - 1", Patched(rgb24, test::kBmpColorsUsedField, 0xFFFFFFFFu), read, read_message});
  // The table may run into the pixel data, but not past the end of the file.
  const auto one_too_many = static_cast<uint32_t>((indexed8.size() - 54) / 4 + 1);
  cases.push_back(
      {"colour count one too many", Patched(indexed8, test::kBmpColorsUsedField, one_too_many), read, read_message});
  // Compression and bit count.
  for (const uint32_t compression : {4u, 5u, 6u, 11u, 0xFFFFFFFFu}) {
    cases.push_back({"compression " + std::to_string(compression),
                     Patched(rgb24, test::kBmpCompressionField, compression), invalid, invalid_message});
  }
  // The compression codes are 1 for RLE8, 2 for RLE4 and 3 for bit fields. Each is valid in itself
  // and wrong only for the bit count it meets here.
  cases.push_back({"RLE8 with 4 bits", Patched(indexed4, test::kBmpCompressionField, 1), invalid, invalid_message});
  cases.push_back({"RLE4 with 8 bits", Patched(indexed8, test::kBmpCompressionField, 2), invalid, invalid_message});
  cases.push_back({"RLE8 with 24 bits", Patched(rgb24, test::kBmpCompressionField, 1), invalid, invalid_message});
  cases.push_back({"bit fields with 24 bits", Patched(rgb24, test::kBmpCompressionField, 3), invalid, invalid_message});
  cases.push_back(
      {"bit fields with 8 bits", Patched(indexed8, test::kBmpCompressionField, 3), invalid, invalid_message});
  // The stream is a valid bottom-up one; only the sign of the height changes, so the direction
  // must be what is refused.
  cases.push_back({"RLE8 top-down",
                   Patched(WriteBmp(picture, BmpOptions().Bits(8).Compress(Compression::kRle8)), test::kBmpHeightField,
                           static_cast<uint32_t>(-5)),
                   invalid, invalid_message});
  for (const uint16_t bits : {0, 2, 3, 5, 15, 48, 64, 0xFFFF}) {
    cases.push_back({"bit count " + std::to_string(bits), Patched(rgb24, test::kBmpBitCountField, bits, 2), invalid,
                     invalid_message});
  }
  // The bit count follows the planes in the core header, at 14 + 10 = 24.
  cases.push_back({"core header bit count 2", Patched(core8, 24, 2, 2), invalid, invalid_message});
  // Sizes.
  cases.push_back(
      {"negative width", Patched(rgb24, test::kBmpWidthField, static_cast<uint32_t>(-37)), invalid, invalid_message});
  // This height has no positive counterpart in 32 bits, so it cannot simply be negated like other
  // top-down heights.
  cases.push_back({"height -2^31", Patched(rgb24, test::kBmpHeightField, 0x80000000u), invalid, invalid_message});
  for (const auto& c : cases) ExpectError(c);
}

// ---------------------------------------------------------------------------------------------
// Hostile sizes: a header may declare far more than the file holds.

long MinorPageFaults() {
  // The counter covers the whole process since its start, so callers take the difference of two
  // readings. Minor faults are those served without disk access, such as the first touch of a
  // zeroed page.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Pixels are allocated zeroed and untouched, so a decode that writes only what the file holds
// faults in a handful of pages (a few thousand more under the address sanitizer, which marks
// an eighth of the allocation). A decode that walked every row, or every pixel of a long row,
// of these shapes would fault in all of the image's pages.
long HalfThePages(uint64_t width, uint64_t height) {
  // For 1024 × 16384 the pixels take 64 MiB or 16384 pages, so the limit is 8192. The product
  // still fits 64 bits for a square of 2^31 - 1, being (2^32 - 2)^2; the cap then brings the limit
  // down to 2^40.
  return static_cast<long>(std::min<uint64_t>(width * height * 4 / 4096 / 2, 1L << 40));
}

TEST(BmpReader, HugeDeclaredImagesCostOnlyWhatTheFileHolds) {
  const BmpPicture pixel{1, 1, {0x00ABCDEF}};
  struct Case {
    const char* name;
    BmpOptions options;
    int32_t width;
    int32_t height;      // as declared; negative for top-down
    // Marks sizes where either outcome is accepted. For the others the allocation has to succeed.
    bool beyond_sheets;  // may end in EOutOfMemory
  };
  const Case cases[] = {
      // One 4 KiB page per row, or one row of 16384 pages.
      {"1024 x 16384, 24-bit", BmpOptions().Bits(24), 1024, 16384, false},
      {"1024 x 16384, 24-bit top-down", BmpOptions().Bits(24).TopDown(), 1024, -16384, false},
      {"1024 x 16384, 1-bit", BmpOptions().Bits(1), 1024, 16384, false},
      {"1024 x 16384, RLE8", BmpOptions().Bits(8).Compress(Compression::kRle8), 1024, 16384, false},
      {"2^24 x 1, 24-bit", BmpOptions().Bits(24), 1 << 24, 1, false},
      {"2^23 x 2, 32-bit fields", BmpOptions().Bits(32).Compress(Compression::kBitFields), 1 << 23, 2, false},
      // Far beyond any sheet: no overflow, no crash, whichever way it ends.
      {"60000 x 60000, 24-bit", BmpOptions().Bits(24), 60000, 60000, true},
      {"width 2^31 - 1, 24-bit", BmpOptions().Bits(24), INT32_MAX, 1, true},
      {"width 2^31 - 1, 32-bit fields", BmpOptions().Bits(32).Compress(Compression::kBitFields), INT32_MAX, 2, true},
      {"2^31 - 1 square, 32-bit", BmpOptions().Bits(32), INT32_MAX, INT32_MAX, true},
      {"2^31 - 1 square, top-down", BmpOptions().Bits(32).TopDown(), INT32_MAX, -INT32_MAX, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = WriteBmp(pixel, c.options);
    // The file is written as 1 × 1 and the size patched afterwards, so it still holds one pixel
    // while declaring millions.
    PatchU32(bytes, test::kBmpWidthField, static_cast<uint32_t>(c.width));
    PatchU32(bytes, test::kBmpHeightField, static_cast<uint32_t>(c.height));
    // Read after the file is built, so that work is not counted against the decoder.
    const long faults_before = MinorPageFaults();
    try {
      const TBitmap bitmap = Decode(bytes);
      ASSERT_EQ(bitmap.Width(), c.width);
      ASSERT_EQ(bitmap.Height(), std::abs(c.height));
      // The one stored pixel lands in the first stored row; everything else is 0.
      const int32_t first_stored_row = c.options.top_down ? 0 : bitmap.Height() - 1;
      EXPECT_EQ(PixelAt(bitmap, 0, first_stored_row), 0x00ABCDEFu);
      // The stored row is padded to 4 bytes at most, so its last column has no data behind it.
      EXPECT_EQ(PixelAt(bitmap, bitmap.Width() - 1, first_stored_row), 0u);
      // With two rows, Height() / 2 is 1, the bottom row that holds the stored pixel. From three
      // rows on, the middle row is neither the first nor the last.
      if (bitmap.Height() > 2) {
        EXPECT_EQ(PixelAt(bitmap, 0, bitmap.Height() / 2), 0u);
      }
    } catch (const EOutOfMemory& e) {
      EXPECT_TRUE(c.beyond_sheets);
      EXPECT_EQ(e.Message(), "Out of memory");
    }
    // Placed after the try block so the limit holds for a failed decode as well. The height is
    // widened and made positive first, since top-down cases declare it negative.
    EXPECT_LT(MinorPageFaults() - faults_before, HalfThePages(c.width, std::abs(int64_t{c.height})));
  }
}

TEST(BmpReader, RleStreamsCannotLoopOrRunAway) {
  // Every step consumes bytes: ends of line and deltas over a tall image stop at its top, and
  // deltas to the right stop at the row's end.
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
  };
  std::vector<uint8_t> ends_of_line, deltas_up, deltas_right;
  for (int i = 0; i < 20000; ++i) {
    // 20000 ends of line are more than the 16384 rows, so the stream goes on after the top has
    // been passed.
    ends_of_line.insert(ends_of_line.end(), {0x00, 0x00});
    // Each delta goes 255 columns right and 255 rows up, so the 65th passes the top of 16384 rows
    // and the rest have nowhere to go.
    deltas_up.insert(deltas_up.end(), {0x00, 0x02, 0xFF, 0xFF});
    // A delta of 255 right, then a run of 255 pixels. The runs cover columns 255 to 509 and 765 to
    // 1019; the third delta leads to 1275, past the width of 1024, so columns 1020 to 1023 stay 0.
    deltas_right.insert(deltas_right.end(), {0x00, 0x02, 0xFF, 0x00, 0xFF, 0x01});
  }
  const Case cases[] = {{"ends of line", ends_of_line}, {"deltas up", deltas_up}, {"deltas right", deltas_right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = WriteBmp(BmpPicture{1, 1, {kP1}},
                          BmpOptions().Bits(8).Compress(Compression::kRle8).Palette({kP0, kP1}).PixelData(c.stream));
    // Patched after writing, so the stream from PixelData meets a picture of 1024 × 16384, where
    // each row fills one 4 KiB page.
    PatchU32(bytes, test::kBmpWidthField, 1024);
    PatchU32(bytes, test::kBmpHeightField, 16384);
    const long faults_before = MinorPageFaults();
    const TBitmap bitmap = Decode(bytes);
    ASSERT_EQ(bitmap.Width(), 1024);
    // Only deltas right write anything: runs from column 255 on in the bottom row, until the
    // deltas reach the row's end.
    EXPECT_EQ(PixelAt(bitmap, 0, 16383), 0u);
    // Column 255 is where the first run begins, and the streams without runs leave it 0.
    EXPECT_EQ(PixelAt(bitmap, 255, 16383), c.stream == deltas_right ? kP1 : 0u);
    EXPECT_EQ(PixelAt(bitmap, 1023, 16383), 0u);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0u);
    // Moving the position over 16384 rows must not touch them: clearing or visiting each row would
    // cost about 16384 faults against a limit of 8192.
    EXPECT_LT(MinorPageFaults() - faults_before, HalfThePages(1024, 16384));
  }
}

}  // namespace
}  // namespace skinslice::imaging_bmp_reader_test
