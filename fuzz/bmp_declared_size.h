// The pixel count a BMP header declares, read from the bytes by the harness itself (not by the
// reader under test), so that a target can pass over sheets that are merely slow to decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace skinslice::fuzz {

// Sheets up to this many pixels are decoded; a skin's sheets are far smaller. Larger ones cost
// milliseconds each to decode and check in full and find nothing the smaller ones do not.
constexpr uint64_t kMaxFuzzedPixels = uint64_t{1} << 20;
// The reader's own cap: a header declaring more is refused before anything is reserved, which
// is cheap, so those inputs are still run (they keep the cap itself under test).
constexpr uint64_t kReaderPixelCap = uint64_t{1} << 24;

inline uint32_t LittleEndian(std::span<const uint8_t> bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value |= uint32_t{bytes[at + i]} << (8 * i);
  return value;
}

// Width × height as declared: after the 14-byte file header comes the header size (u32 at 14);
// 12 is the OS/2 core header with u16 sizes at 18 and 20, every other size has i32 sizes at 18
// and 22 (a negative height means top row first). 0 when the bytes stop before the sizes, or
// for a negative width, which the reader refuses before reserving anything.
inline uint64_t DeclaredPixels(std::span<const uint8_t> bytes) {
  if (bytes.size() < 18) return 0;
  if (LittleEndian(bytes, 14, 4) == 12) {
    if (bytes.size() < 22) return 0;
    return uint64_t{LittleEndian(bytes, 18, 2)} * LittleEndian(bytes, 20, 2);
  }
  if (bytes.size() < 26) return 0;
  const int64_t width = static_cast<int32_t>(LittleEndian(bytes, 18, 4));
  const int64_t height = static_cast<int32_t>(LittleEndian(bytes, 22, 4));
  if (width < 0) return 0;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height < 0 ? -height : height);
}

// Inputs the targets pass over: those that would be decoded in full at more than 2^20 pixels.
inline bool TooSlowToDecode(std::span<const uint8_t> bytes) {
  const uint64_t pixels = DeclaredPixels(bytes);
  return pixels > kMaxFuzzedPixels && pixels <= kReaderPixelCap;
}

}  // namespace skinslice::fuzz
