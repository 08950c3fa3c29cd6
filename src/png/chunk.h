// The chunk base class: one chunk of a PNG file with its type, its data and its framing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"

namespace skinslice {

class TPNGObject;
class TChunkIHDR;

using ChunkType = std::array<uint8_t, 4>;

// Writes one framed chunk: data length (big-endian), type, data, CRC-32 over type and data.
// Four stream writes (three for empty data).
void WriteChunkFrame(TStream& stream, const ChunkType& type, const uint8_t* data, uint32_t size);

// Opens a data chunk's description: its kind and the length of what follows, so that every
// chunk's description ends where the next begins.
void WriteDescriptionHead(TStream& stream, std::string_view kind, uint64_t size);

class TChunk {
public:
  // A chunk without a type of its own: its type code stays four zero bytes.
  explicit TChunk(TPNGObject& owner) : TChunk(owner, {}) {}
  virtual ~TChunk() = default;
  TChunk(const TChunk&) = delete;
  TChunk& operator=(const TChunk&) = delete;

  // Writes the chunk; the base writes its body framed. Always true.
  virtual bool WriteChunk(TStream& stream);

  // Writes what the chunk's bytes in the file depend on, beyond the image's compression settings:
  // the base writes the chunk itself. Raises as WriteChunk would.
  virtual void WriteDescription(TStream& stream) { WriteChunk(stream); }

  // Raises when writing this chunk cannot give a valid file, so that a refused image leaves no
  // byte behind. The base has nothing to check.
  virtual void CheckBeforeWrite() const {}

  void WriteFramed(TStream& stream) const;

  // Resizes the body to size bytes, keeping the content up to the smaller size.
  void SetBodySize(uint32_t size);
  uint32_t BodySize() const noexcept { return static_cast<uint32_t>(body_.size()); }
  uint8_t* Body() noexcept { return body_.data(); }
  const uint8_t* Body() const noexcept { return body_.data(); }

  const ChunkType& TypeCode() const noexcept { return type_code_; }
  TPNGObject& OwnerImage() const noexcept { return *owner_; }

  // The owner's first chunk as its header; raises EInvalidCast "Invalid class typecast" when the
  // first chunk is no header (or there is none).
  TChunkIHDR& OwnerHeader() const;

protected:
  // chunk_type is the class's own 4-letter type; any other length leaves the type code zero.
  TChunk(TPNGObject& owner, std::string_view chunk_type);

private:
  ChunkType type_code_{};
  std::vector<uint8_t> body_;
  TPNGObject* owner_;  // not owned: the image owns its chunks
};

// The closing chunk: framed with an empty body.
class TChunkIEND final : public TChunk {
public:
  static constexpr std::string_view kChunkType = "IEND";
  explicit TChunkIEND(TPNGObject& owner) : TChunk(owner, kChunkType) {}
};

}  // namespace skinslice
