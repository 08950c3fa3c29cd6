// The BMP file format as the reader sees it: its constants, the header fields it uses, and the
// pixel layouts it turns into 32-bit pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace skinslice {

inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr uint32_t kCoreHeaderSize = 12;     // OS/2: 16-bit sizes, 3-byte colour entries
inline constexpr uint32_t kInfoHeaderSize = 40;     // Windows: 32-bit sizes, 4-byte colour entries
inline constexpr uint32_t kMasksInHeaderSize = 52;  // from here on the header holds the masks
inline constexpr size_t kMaxPaletteEntries = 256;

enum class BmpCompression : uint32_t { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Red, green and blue masks of a bit-field pixel.
struct BmpMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
};

// What 16 bits without compression mean.
inline constexpr BmpMasks kMasks555{0x7C00, 0x03E0, 0x001F};

// The header fields that decide how the pixels are decoded, after validation.
struct BmpLayout {
  bool core_header = false;
  int32_t width = 0;
  int32_t height = 0;  // absolute
  bool top_down = false;
  uint16_t bit_count = 0;
  BmpCompression compression = BmpCompression::kNone;
  uint32_t image_size = 0;
  uint32_t colors_used = 0;
  BmpMasks masks;  // only for BmpCompression::kBitFields
};

// Colour-table entries as 32-bit pixels (fourth byte 0); entries past the table are 0, so an
// index beyond it gives 0.
using BmpPalette = std::array<uint32_t, kMaxPaletteEntries>;

// Bytes per stored row: rows are padded to whole 32-bit words. In 64 bits, since width × 32
// does not fit in 32.
constexpr uint64_t BmpRowStride(int32_t width, uint16_t bit_count) noexcept {
  return (static_cast<uint64_t>(width) * bit_count + 31) / 32 * 4;
}

}  // namespace skinslice
