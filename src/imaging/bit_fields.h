// Bit-field pixels: each channel is the pixel's bits under a mask, widened to 8 bits.
#pragma once

#include <cstdint>

#include "imaging/bmp_format.h"

namespace skinslice {

// One channel: the bits of the mask taken by its lowest bit and its span (a mask with holes is
// read as if the holes were part of it), widened to 8 bits by repeating its top bits, so that a
// 5-bit 31 gives 255. A zero mask gives 0.
class BitFieldChannel {
public:
  explicit BitFieldChannel(uint32_t mask) noexcept;
  uint8_t Extract(uint32_t pixel) const noexcept;

private:
  uint32_t mask_;
  int shift_ = 0;
  int width_ = 0;
};

// The three channels of a bit-field pixel; the result has a fourth byte of 0.
class BitFieldFormat {
public:
  explicit BitFieldFormat(const BmpMasks& masks) noexcept : red_(masks.red), green_(masks.green), blue_(masks.blue) {}
  uint32_t ToPixel(uint32_t stored) const noexcept {
    return blue_.Extract(stored) | (uint32_t{green_.Extract(stored)} << 8) | (uint32_t{red_.Extract(stored)} << 16);
  }

private:
  BitFieldChannel red_, green_, blue_;
};

}  // namespace skinslice
