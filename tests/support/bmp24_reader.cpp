/*
 * Decodes an uncompressed 24-bit BMP held in memory into pixels with the top row first. Header
 * fields are fetched through bounds-checked little-endian helpers, and the picture is allocated
 * only once signature, format, size and pixel extent have passed, because the copying loop does no
 * checks of its own. ReadBmp24File loads the bytes and hands them on.
 */
#include "support/bmp24_reader.h"

#include <stdexcept>

#include "support/temp_dir.h"

namespace skinslice::test {
namespace {

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) throw std::runtime_error("BMP file too short");
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
         uint32_t{bytes[offset + 3]} << 24;
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
  if (offset + 2 > bytes.size()) throw std::runtime_error("BMP file too short");
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace

BmpPicture ReadBmp24(const std::vector<uint8_t>& bytes) {
  // A 14-byte file header and a 40-byte info header make 54 bytes, so the field reads below stay
  // inside.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') throw std::runtime_error("not a BMP file");
  if (U32At(bytes, 14) != 40 || U16At(bytes, 28) != 24 || U32At(bytes, 30) != 0) {
    throw std::runtime_error("not a plain 24-bit BMP file");
  }
  const auto width = static_cast<int32_t>(U32At(bytes, 18));
  const auto stored_height = static_cast<int32_t>(U32At(bytes, 22));
  const bool top_down = stored_height < 0;
  const int32_t height = top_down ? -stored_height : stored_height;
  if (width <= 0 || height <= 0 || width > 1 << 16 || height > 1 << 16) throw std::runtime_error("odd BMP size");
  const size_t offset = U32At(bytes, 10);
  // Stored rows fill whole 32-bit words: at width 5, 15 bytes of pixels take 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  if (offset + stride * static_cast<size_t>(height) > bytes.size()) throw std::runtime_error("BMP pixels cut short");

  BmpPicture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int32_t y = 0; y < height; ++y) {
    // In a bottom-up file of height 3, picture row 0 is stored row 2.
    const size_t stored_row = static_cast<size_t>(top_down ? y : height - 1 - y);
    const uint8_t* row = bytes.data() + offset + stored_row * stride;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      picture.pixels[static_cast<size_t>(y) * width + x] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
  }
  return picture;
}

BmpPicture ReadBmp24File(const std::filesystem::path& file) { return ReadBmp24(ReadBytes(file)); }

}  // namespace skinslice::test
