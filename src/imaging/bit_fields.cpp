#include "imaging/bit_fields.h"

#include <bit>

namespace skinslice {

BitFieldChannel::BitFieldChannel(uint32_t mask) noexcept : mask_(mask) {
  if (mask == 0) return;
  shift_ = std::countr_zero(mask);
  width_ = std::bit_width(mask) - shift_;
}

uint8_t BitFieldChannel::Extract(uint32_t pixel) const noexcept {
  if (width_ == 0) return 0;
  const uint32_t value = (pixel & mask_) >> shift_;
  if (width_ >= 8) return static_cast<uint8_t>(value >> (width_ - 8));
  // Fewer than 8 bits: the value repeated from the top down fills the byte.
  uint32_t wide = 0;
  for (int position = 8 - width_; position > -width_; position -= width_) {
    wide |= position >= 0 ? value << position : value >> -position;
  }
  return static_cast<uint8_t>(wide);
}

}  // namespace skinslice
