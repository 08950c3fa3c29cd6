// A bounds-checked little-endian reader over a file's bytes. Every read past the end raises
// EReadError "Stream read error", so a truncated file ends in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/exceptions.h"

namespace skinslice {

class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Position() const noexcept { return position_; }
  size_t Size() const noexcept { return bytes_.size(); }
  size_t Remaining() const noexcept { return bytes_.size() - position_; }

  // Counts come from file headers, so they are taken in 64 bits and never added to the position
  // before they are known to fit.
  bool Has(uint64_t count) const noexcept { return count <= Remaining(); }

  void Require(uint64_t count) const {
    if (!Has(count)) Raise<EReadError>(kStreamReadErrorMessage);
  }

  uint8_t U8() {
    Require(1);
    return bytes_[position_++];
  }

  uint16_t U16() {
    Require(2);
    const uint16_t value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return value;
  }

  uint32_t U32() {
    Require(4);
    const uint32_t value = uint32_t{bytes_[position_]} | (uint32_t{bytes_[position_ + 1]} << 8) |
                           (uint32_t{bytes_[position_ + 2]} << 16) | (uint32_t{bytes_[position_ + 3]} << 24);
    position_ += 4;
    return value;
  }

  int32_t I32() { return static_cast<int32_t>(U32()); }

  void Skip(uint64_t count) {
    Require(count);
    position_ += static_cast<size_t>(count);
  }

  // The next count bytes, consumed.
  std::span<const uint8_t> Take(uint64_t count) {
    Require(count);
    const auto taken = bytes_.subspan(position_, static_cast<size_t>(count));
    position_ += static_cast<size_t>(count);
    return taken;
  }

  // Moves to an absolute position within the bytes (the end included).
  void Seek(uint64_t position) {
    if (position > bytes_.size()) Raise<EReadError>(kStreamReadErrorMessage);
    position_ = static_cast<size_t>(position);
  }

private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace skinslice
