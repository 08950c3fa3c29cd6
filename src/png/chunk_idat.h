// The image data chunk: its write is the encoder, which turns the header's image buffer into
// one or more IDAT chunks.
#pragma once

#include <string_view>

#include "png/chunk.h"

namespace skinslice {

class TChunkIDAT final : public TChunk {
public:
  static constexpr std::string_view kChunkType = "IDAT";

  explicit TChunkIDAT(TPNGObject& owner) : TChunk(owner, kChunkType) {}

  // Refuses, before anything is written, an image the encoder cannot turn into a valid file:
  // EInvalidCast when the first chunk is no header; EPNGError for a zero width or height, an
  // interlace mode other than none, a format other than 8-bit RGB, a deflate level above 9, or
  // an image buffer too small for the header's size.
  void CheckBeforeWrite() const override;

  // Converts, filters and deflates the rows top to bottom, writing an IDAT chunk whenever
  // IdatLimit bytes of compressed data are ready. Memory stays the same whatever the height.
  bool WriteChunk(TStream& stream) override;

  // The rows as the buffer holds them, top row first, and the output sample table unless it is
  // the identity: the compressed data is a function of these and the image's settings.
  void WriteDescription(TStream& stream) override;
};

}  // namespace skinslice
