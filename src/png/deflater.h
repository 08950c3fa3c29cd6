// A compressor that makes the whole zlib stream of an image's data in one call, for images whose
// bytes are ours to choose. Without one, the writer uses zlib's own streaming deflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace skinslice {

class TDeflater {
public:
  virtual ~TDeflater() = default;

  // The zlib stream (header, deflate data, Adler-32) of input at a level of 0 to 9.
  virtual std::vector<uint8_t> Compress(std::span<const uint8_t> input, int level) const = 0;

  // Image data longer than this goes through zlib's stream instead, so that an image's data is
  // never held whole in memory beyond it.
  virtual size_t MaxWholeStreamBytes() const { return size_t{8} << 20; }
};

}  // namespace skinslice
