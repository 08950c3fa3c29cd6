#include "png/byte_buffer.h"

#include "platform/exceptions.h"

namespace skinslice {

ByteBlock AllocateZeroedBytes(size_t size) {
  // calloc(0) may give nullptr legitimately; one byte keeps "nullptr means failure" true.
  void* memory = std::calloc(size == 0 ? 1 : size, 1);
  if (memory == nullptr) Raise<EOutOfMemory>(kOutOfMemoryMessage);
  return ByteBlock(static_cast<uint8_t*>(memory));
}

ByteBlock AllocateBytes(size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) Raise<EOutOfMemory>(kOutOfMemoryMessage);
  return ByteBlock(static_cast<uint8_t*>(memory));
}

}  // namespace skinslice
