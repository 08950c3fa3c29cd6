#include "classic/fast_deflater.h"

#include <libdeflate.h>

#include <array>
#include <memory>

#include "platform/exceptions.h"
#include "png/png_errors.h"

namespace skinslice::classic {
namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* compressor) const noexcept { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

constexpr int kMaxLevel = 9;

// A compressor's state is a few hundred kilobytes and not shared between threads: each worker
// keeps one per level it has used.
libdeflate_compressor& CompressorFor(int level) {
  thread_local std::array<Compressor, kMaxLevel + 1> compressors;
  Compressor& compressor = compressors[static_cast<size_t>(level)];
  if (!compressor) {
    compressor.reset(libdeflate_alloc_compressor(level));
    if (!compressor) Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
  return *compressor;
}

}  // namespace

std::vector<uint8_t> FastDeflater::Compress(std::span<const uint8_t> input, int level) const {
  if (level < 0 || level > kMaxLevel) Raise<EPNGError>(kPngDeflateLevelMessage);
  libdeflate_compressor& compressor = CompressorFor(level);
  std::vector<uint8_t> stream(libdeflate_zlib_compress_bound(&compressor, input.size()));
  // The bound is enough for any input, so the call cannot run out of room.
  const size_t size = libdeflate_zlib_compress(&compressor, input.data(), input.size(), stream.data(), stream.size());
  stream.resize(size);
  return stream;
}

const FastDeflater& ClassicDeflater() {
  static const FastDeflater deflater;
  return deflater;
}

}  // namespace skinslice::classic
