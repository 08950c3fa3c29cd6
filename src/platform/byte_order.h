// Fixed-width integers to and from bytes in a stated order: BMP files are little-endian, PNG
// files big-endian.
#pragma once

#include <array>
#include <cstdint>

namespace skinslice {

inline uint32_t LoadLittleEndian16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }

inline uint32_t LoadLittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void StoreBigEndian32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

inline std::array<uint8_t, 4> BigEndian32Bytes(uint32_t value) {
  std::array<uint8_t, 4> bytes{};
  StoreBigEndian32(bytes.data(), value);
  return bytes;
}

}  // namespace skinslice
