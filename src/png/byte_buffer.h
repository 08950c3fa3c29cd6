// Heap byte blocks of the writer: allocated with the C allocator so that a failed allocation
// becomes the platform's out-of-memory error instead of an abort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace skinslice {

struct FreeBytes {
  void operator()(uint8_t* bytes) const noexcept { std::free(bytes); }
};

using ByteBlock = std::unique_ptr<uint8_t[], FreeBytes>;

// size bytes, all zero; raises EOutOfMemory "Out of memory" when they cannot be had.
ByteBlock AllocateZeroedBytes(size_t size);

// size bytes of unspecified content; raises EOutOfMemory "Out of memory" when they cannot be had.
ByteBlock AllocateBytes(size_t size);

}  // namespace skinslice
