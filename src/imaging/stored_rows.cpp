#include "imaging/stored_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

#include "imaging/bit_fields.h"
#include "platform/byte_order.h"

namespace skinslice {
namespace {

// Turns the bytes of one stored row into count 32-bit pixels; the bytes hold at least count.
class RowConverter {
public:
  RowConverter(const BmpLayout& layout, const BmpPalette& palette)
      : layout_(layout),
        palette_(palette),
        fields_(layout.compression == BmpCompression::kBitFields ? layout.masks : kMasks555) {}

  void Convert(const uint8_t* bytes, uint32_t* out, size_t count) const {
    switch (layout_.bit_count) {
      case 1:
      case 4:
      case 8:
        return ConvertIndexed(bytes, out, count);
      case 16:
        for (size_t i = 0; i < count; ++i) out[i] = fields_.ToPixel(LoadLittleEndian16(bytes + 2 * i));
        return;
      case 24:
        return Convert24(bytes, out, count);
      case 32:
        // Without masks the fourth byte is kept as stored.
        if (layout_.compression == BmpCompression::kNone) {
          for (size_t i = 0; i < count; ++i) out[i] = LoadLittleEndian32(bytes + 4 * i);
        } else {
          for (size_t i = 0; i < count; ++i) out[i] = fields_.ToPixel(LoadLittleEndian32(bytes + 4 * i));
        }
        return;
      default:
        return;  // the header validation lets no other bit count through
    }
  }

private:
  static void Convert24(const uint8_t* bytes, uint32_t* out, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    // Four pixels a step: the stored bytes 0-5 and 6-11 go to the two 64-bit halves, where each
    // half's second pixel moves up one byte. A step reads 16 bytes, so it stops while a whole
    // 16 remain among the row's count × 3.
    const __m128i low_pixel = _mm_set1_epi64x(0x0000000000FFFFFF);
    const __m128i high_pixel = _mm_set1_epi64x(0x00FFFFFF00000000);
    for (; i + 6 <= count; i += 4) {
      const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 3 * i));
      const __m128i halves = _mm_unpacklo_epi64(stored, _mm_srli_si128(stored, 6));
      const __m128i pixels = _mm_or_si128(_mm_and_si128(halves, low_pixel),
                                          _mm_and_si128(_mm_slli_epi64(halves, 8), high_pixel));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
    }
#endif
    for (; i < count; ++i) {
      const uint8_t* p = bytes + 3 * i;
      out[i] = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    }
  }

  // Indices are packed from the most significant bit of each byte.
  void ConvertIndexed(const uint8_t* bytes, uint32_t* out, size_t count) const {
    const unsigned bits = layout_.bit_count;
    const unsigned index_mask = (1u << bits) - 1;
    for (size_t i = 0; i < count; ++i) {
      const size_t bit = i * bits;
      const unsigned index = (bytes[bit / 8] >> (8 - bits - bit % 8)) & index_mask;
      out[i] = palette_[index];
    }
  }

  const BmpLayout& layout_;
  const BmpPalette& palette_;
  BitFieldFormat fields_;
};

}  // namespace

void DecodeStoredRows(std::span<const uint8_t> data, const BmpLayout& layout, const BmpPalette& palette,
                      TBitmap& bitmap) {
  const RowConverter converter(layout, palette);
  const uint64_t stride = BmpRowStride(layout.width, layout.bit_count);
  uint64_t offset = 0;
  // Stops at the first row without data: a header may declare far more rows than the file holds.
  for (int32_t stored_row = 0; stored_row < layout.height && offset < data.size(); ++stored_row) {
    const uint64_t available = std::min<uint64_t>(stride, data.size() - offset);
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(layout.width), available * 8 / layout.bit_count);
    const int32_t y = layout.top_down ? stored_row : layout.height - 1 - stored_row;
    converter.Convert(data.data() + offset, bitmap.ScanLine(y), static_cast<size_t>(count));
    offset += stride;
  }
}

}  // namespace skinslice
