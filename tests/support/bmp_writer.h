// A small BMP writer for test fixtures: one picture written in any of the file variants the
// reader loads, plus helpers to damage the result. Written independently of the reader, from
// the file format, so that it can serve as its oracle.
//
//   BmpPicture picture = ...;  // pixels as the reader returns them
//   auto bytes = WriteBmp(picture, BmpOptions().Header(108).Bits(8).Compress(BmpCompression::kRle8));
//
// Pixel values are 32-bit, blue in bits 0-7, green 8-15, red 16-23, a fourth byte in 24-31;
// the fourth byte is written only by 32-bit files without masks (elsewhere it is dropped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace skinslice::test {

struct BmpPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width × height, row 0 on top

  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class BmpCompression : uint32_t { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct BmpMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  uint32_t alpha = 0;  // written only in headers of 56 bytes and more
};

inline constexpr BmpMasks kBmpMasks555{0x7C00, 0x03E0, 0x001F, 0};
inline constexpr BmpMasks kBmpMasks565{0xF800, 0x07E0, 0x001F, 0};
inline constexpr BmpMasks kBmpMasks888{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// What to write; the setters chain: BmpOptions().Header(108).Bits(8).Compress(BmpCompression::kRle8).
struct BmpOptions {
  // 12 (OS/2 core header: 16-bit sizes, 3-byte colour entries, no compression, bottom-up only),
  // 40, 52, 56, 64, 108 or 124.
  uint32_t header_size = 40;
  // 1, 4 and 8 write a colour table of the picture's distinct colours (in first-seen order)
  // and index it; 16 and 32 use masks (see below); 24 writes blue, green, red.
  uint16_t bit_count = 24;
  BmpCompression compression = BmpCompression::kNone;
  // Masks for bit fields (contiguous, any width). Unset: 5-6-5 for 16 bits, 8-8-8 for 32, with
  // the fourth byte under an alpha mask. 16 bits without compression are always 5-5-5.
  std::optional<BmpMasks> masks;
  bool top_down = false;  // negative height; not possible with the core header
  // The colours-used field. 0: the table has 2, 16 or 256 entries for 1, 4, 8 bits and none
  // beyond. Otherwise the table has exactly this many entries (the picture's colours first,
  // then filler); fewer entries than the picture has colours leaves indices past the table.
  uint32_t colors_used = 0;
  // Bytes of filler between the colour table and the pixel data; the file header's offset
  // field points past them.
  uint32_t gap = 0;
  // The image-size field; unset: the pixel data's length as written.
  std::optional<uint32_t> image_size;
  // The colour table starts with these colours, in this order (the picture's colours must be
  // among them); empty: the picture's distinct colours in first-seen order.
  std::vector<uint32_t> palette;
  // Pixel data written as given instead of the picture's (hand-made RLE streams); the picture
  // then only gives the size (and the colours when there is no palette).
  std::optional<std::vector<uint8_t>> pixel_data;
  // The file is cut to this many bytes.
  std::optional<size_t> truncate_to;

  BmpOptions& Header(uint32_t size) { return Set(header_size, size); }
  BmpOptions& Bits(uint16_t count) { return Set(bit_count, count); }
  BmpOptions& Compress(BmpCompression value) { return Set(compression, value); }
  BmpOptions& Masks(const BmpMasks& value) { return Set(masks, value); }
  BmpOptions& TopDown(bool value = true) { return Set(top_down, value); }
  BmpOptions& ColorsUsed(uint32_t count) { return Set(colors_used, count); }
  BmpOptions& Gap(uint32_t bytes) { return Set(gap, bytes); }
  BmpOptions& ImageSize(uint32_t value) { return Set(image_size, value); }
  BmpOptions& Palette(std::vector<uint32_t> colours) { return Set(palette, std::move(colours)); }
  BmpOptions& PixelData(std::vector<uint8_t> bytes) { return Set(pixel_data, std::move(bytes)); }
  BmpOptions& TruncateTo(size_t size) { return Set(truncate_to, size); }

private:
  template <class Field, class Value>
  BmpOptions& Set(Field& field, Value&& value) {
    field = std::forward<Value>(value);
    return *this;
  }
};

// The file's bytes. Throws std::invalid_argument for what cannot be written (too many colours
// for the bit count, a colour missing from the palette, a top-down core header, RLE with the
// wrong bit count).
std::vector<uint8_t> WriteBmp(const BmpPicture& picture, const BmpOptions& options = {});

// Byte offsets of the header fields in a file with a Windows info header (40 bytes or more),
// for tests that patch a written file into a damaged one.
inline constexpr size_t kBmpOffsetField = 10;
inline constexpr size_t kBmpHeaderSizeField = 14;
inline constexpr size_t kBmpWidthField = 18;
inline constexpr size_t kBmpHeightField = 22;
inline constexpr size_t kBmpPlanesField = 26;
inline constexpr size_t kBmpBitCountField = 28;
inline constexpr size_t kBmpCompressionField = 30;
inline constexpr size_t kBmpImageSizeField = 34;
inline constexpr size_t kBmpColorsUsedField = 46;

void PatchU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void PatchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

}  // namespace skinslice::test
