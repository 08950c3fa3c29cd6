/*
 * Manages the pixel block behind a bitmap: one zeroed allocation of width times height 32-bit
 * values, rows packed without padding. SetSize makes the block and copying goes through it.
 * ScanLine hands out pointers into it, which a later resize or assignment leaves dangling.
 */
#include "platform/bitmap.h"

#include <cstring>
#include <limits>

#include "platform/exceptions.h"

namespace skinslice {

TBitmap::TBitmap(const TBitmap& other)
    : transparent_(other.transparent_),
      has_transparent_color_(other.has_transparent_color_),
      transparent_color_(other.transparent_color_) {
  SetSize(other.width_, other.height_);
  if (!Empty()) {
    std::memcpy(pixels_.get(), other.pixels_.get(),
                static_cast<size_t>(width_) * static_cast<size_t>(height_) * sizeof(uint32_t));
  }
}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) {
    // Copying into a temporary first means a failed allocation raises before this bitmap has
    // changed.
    TBitmap copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  if (width < 0 || height < 0) Raise<EInvalidGraphic>(kInvalidBitmapMessage);
  // The old block goes before the new one is requested, so the two never coexist; a failed
  // allocation leaves an empty 0 × 0 bitmap.
  pixels_.reset();
  width_ = 0;
  height_ = 0;
  if (width == 0 || height == 0) {
    width_ = width;
    height_ = height;
    return;
  }
  // Both factors are below 2^31, so the pixel count fits in 64 bits; the byte count is checked.
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (count > std::numeric_limits<size_t>::max() / sizeof(uint32_t)) Raise<EOutOfMemory>(kOutOfMemoryMessage);
  void* memory = std::calloc(static_cast<size_t>(count), sizeof(uint32_t));
  if (memory == nullptr) Raise<EOutOfMemory>(kOutOfMemoryMessage);
  pixels_.reset(static_cast<uint32_t*>(memory));
  width_ = width;
  height_ = height;
}

uint32_t* TBitmap::ScanLine(int32_t y) {
  // A bitmap of width 0 can have rows but has no block to point into.
  if (y < 0 || y >= height_ || width_ == 0) Raise<EInvalidGraphicOperation>(kScanLineRangeMessage);
  return pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

const uint32_t* TBitmap::ScanLine(int32_t y) const { return const_cast<TBitmap*>(this)->ScanLine(y); }

uint32_t TBitmap::TransparentColor() const noexcept {
  if (has_transparent_color_) return transparent_color_ & 0xFFFFFF;
  if (Empty()) return 0xFFFFFF;
  // First pixel of the bottom row: for 4 × 3 that is index 2 × 4 = 8.
  const uint32_t pixel = pixels_.get()[static_cast<size_t>(height_ - 1) * static_cast<size_t>(width_)];
  // The pixel holds blue in its lowest byte; the colour wants red there.
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

}  // namespace skinslice
