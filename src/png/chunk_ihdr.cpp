#include "png/chunk_ihdr.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <limits>

#include "platform/byte_order.h"
#include "png/png_object.h"

namespace skinslice {
namespace {

constexpr uint32_t kIhdrBodySize = 13;

// Bits per pixel of the image buffer; 0 for a format the buffer has no layout for.
unsigned BufferBitsPerPixel(uint8_t colour_type, uint8_t bit_depth) {
  switch (colour_type) {
    case 2:
    case 6:
      return 24;  // samples beyond RGB are not held in the buffer
    case 0:
    case 3:
    case 4:
      switch (bit_depth) {
        case 1:
        case 4:
        case 8:
          return bit_depth;
        case 2:
          return 4;  // no 2-bit layout: such images are held, and written, at 4 bits
        case 16:
          return 8;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

}  // namespace

bool TChunkIHDR::WriteChunk(TStream& stream) {
  if (bit_depth_ == 2) bit_depth_ = 4;
  SetBodySize(kIhdrBodySize);
  uint8_t* body = Body();
  StoreBigEndian32(body, static_cast<uint32_t>(width_));
  StoreBigEndian32(body + 4, static_cast<uint32_t>(height_));
  body[8] = bit_depth_;
  body[9] = colour_type_;
  body[10] = compression_method_;
  body[11] = filter_method_;
  // The image decides interlacing, whatever the chunk's own field holds.
  body[12] = OwnerImage().InterlaceMode();
  WriteFramed(stream);
  return true;
}

void TChunkIHDR::FillFromBitmap(const TBitmap& bitmap) {
  width_ = bitmap.Width();
  height_ = bitmap.Height();  // a bitmap's rows run top-down, so its height is never negative
  // Every bitmap here holds 32 bits per pixel, which gives 8-bit truecolour.
  bit_depth_ = 8;
  colour_type_ = kColourTypeTruecolour;
  compression_method_ = 0;
  interlace_method_ = 0;
  // Every byte is written next, so clearing the buffer first would only be a second pass.
  AllocateImageBuffer(false);
  CopyPixelsFrom(bitmap);
}

void TChunkIHDR::AllocateImage() { AllocateImageBuffer(true); }

void TChunkIHDR::AllocateImageBuffer(bool zeroed) {
  ReleaseImage();
  const unsigned bits = BufferBitsPerPixel(colour_type_, bit_depth_);
  if (bits == 0) return;
  uses_palette_ = bits < 24;
  if (uses_palette_) colours_used_ = 1u << bits;
  const uint64_t width = width_ > 0 ? static_cast<uint64_t>(width_) : 0;
  const uint64_t height = height_ > 0 ? static_cast<uint64_t>(height_) : 0;
  // Rows start on 4-byte boundaries. width < 2^31 keeps the stride far inside 64 bits.
  const uint64_t stride = ((bits * width + 31) & ~uint64_t{31}) / 8;
  uint64_t size = 0;
  if (__builtin_mul_overflow(stride, height, &size) || size > std::numeric_limits<size_t>::max()) {
    Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
  // Zeroed (or wholly written by the caller), so that the padding of every row is defined.
  pixel_bits_ = zeroed ? AllocateZeroedBytes(static_cast<size_t>(size)) : AllocateBytes(static_cast<size_t>(size));
  row_stride_ = static_cast<size_t>(stride);
  image_size_ = static_cast<size_t>(size);
}

void TChunkIHDR::ReleaseImage() noexcept {
  pixel_bits_.reset();
  row_stride_ = 0;
  image_size_ = 0;
}

void TChunkIHDR::CopyPixelsFrom(const TBitmap& bitmap) {
  if (pixel_bits_ == nullptr) return;
  if (bitmap.Empty()) {
    std::memset(pixel_bits_.get(), 0, image_size_);
    return;
  }
  const size_t width = static_cast<size_t>(width_);
  const size_t height = static_cast<size_t>(height_);
  for (size_t y = 0; y < height; ++y) {
    const uint32_t* source = bitmap.ScanLine(static_cast<int32_t>(y));
    // Bottom-up: the bitmap's top row is the buffer's last row.
    uint8_t* out = pixel_bits_.get() + row_stride_ * (height - 1 - y);
    size_t x = 0;
#if defined(__SSE2__)
    // Four pixels a step: in each 64-bit half the two pixels' low three bytes close up, then
    // the upper half's six bytes move next to the lower half's. A step writes 16 bytes, the last
    // four zero; the next step overwrites them, and x + 6 <= width keeps them inside the row.
    const __m128i low_pixel = _mm_set1_epi64x(0x0000000000FFFFFF);
    const __m128i high_pixel = _mm_set1_epi64x(0x0000FFFFFF000000);
    const __m128i first_six = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i next_six = _mm_setr_epi8(0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0);
    for (; x + 6 <= width; x += 4) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
      const __m128i halves = _mm_or_si128(_mm_and_si128(pixels, low_pixel),
                                          _mm_and_si128(_mm_srli_epi64(pixels, 8), high_pixel));
      const __m128i packed =
          _mm_or_si128(_mm_and_si128(halves, first_six), _mm_and_si128(_mm_srli_si128(halves, 2), next_six));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), packed);
    }
#endif
    for (; x < width; ++x) {
      const uint32_t pixel = source[x];
      out[3 * x] = static_cast<uint8_t>(pixel);
      out[3 * x + 1] = static_cast<uint8_t>(pixel >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(pixel >> 16);
    }
    std::memset(out + 3 * width, 0, row_stride_ - 3 * width);
  }
}

}  // namespace skinslice
