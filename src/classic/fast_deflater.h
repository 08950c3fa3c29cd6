// The compressor of classic/'s PNG files (libdeflate): a whole zlib stream in one call, faster
// than zlib's stream for files as small. web/ keeps zlib, whose bytes are fixed.
#pragma once

#include "png/deflater.h"

namespace skinslice::classic {

class FastDeflater final : public TDeflater {
public:
  // Raises EOutOfMemory when the compressor's state cannot be had, EPNGError for a level outside
  // 0 to 9.
  std::vector<uint8_t> Compress(std::span<const uint8_t> input, int level) const override;
};

// The one instance the classic files use; it keeps a compressor per thread and level.
const FastDeflater& ClassicDeflater();

}  // namespace skinslice::classic
