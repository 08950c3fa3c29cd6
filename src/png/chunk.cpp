/*
 * Frames chunk data for the PNG stream and keeps each chunk's type code and body. A chunk reaches
 * the image header through its owner's chunk list, so that list must be built before OwnerHeader
 * is called.
 */
#include "png/chunk.h"

#include <new>

#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "png/chunk_ihdr.h"
#include "png/crc32.h"
#include "png/png_object.h"

namespace skinslice {
void WriteChunkFrame(TStream& stream, const ChunkType& type, const uint8_t* data, uint32_t size) {
  stream.Write(BigEndian32Bytes(size).data(), 4);
  stream.Write(type.data(), type.size());
  if (size > 0) stream.Write(data, size);
  // The CRC starts at all ones, runs over type and then data, and is inverted at the end; the
  // length field is not covered.
  uint32_t crc = PngCrcUpdate(0xFFFFFFFFu, type.data(), type.size());
  crc = ~PngCrcUpdate(crc, data, size);
  stream.Write(BigEndian32Bytes(crc).data(), 4);
}

void WriteDescriptionHead(TStream& stream, std::string_view kind, uint64_t size) {
  stream.Write(kind.data(), kind.size());
  // High half first, making one 64-bit big-endian number: 0x100000002 is written as 00 00 00 01 00
  // 00 00 02.
  stream.Write(BigEndian32Bytes(static_cast<uint32_t>(size >> 32)).data(), 4);
  stream.Write(BigEndian32Bytes(static_cast<uint32_t>(size)).data(), 4);
}

TChunk::TChunk(TPNGObject& owner, std::string_view chunk_type) : owner_(&owner) {
  if (chunk_type.size() == type_code_.size()) {
    for (size_t i = 0; i < type_code_.size(); ++i) type_code_[i] = static_cast<uint8_t>(chunk_type[i]);
  }
}

bool TChunk::WriteChunk(TStream& stream) {
  WriteFramed(stream);
  return true;
}

void TChunk::WriteFramed(TStream& stream) const { WriteChunkFrame(stream, type_code_, body_.data(), BodySize()); }

void TChunk::SetBodySize(uint32_t size) {
  try {
    body_.resize(size);
  } catch (const std::bad_alloc&) {
    Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
}

TChunkIHDR& TChunk::OwnerHeader() const {
  // The cast gives null both for a null item and for another chunk class, so one test covers both.
  auto* header = dynamic_cast<TChunkIHDR*>(owner_->Chunks().ItemAt(0));
  if (header == nullptr) Raise<EInvalidCast>(kInvalidCastMessage);
  return *header;
}

}  // namespace skinslice
