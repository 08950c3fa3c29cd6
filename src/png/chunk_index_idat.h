// The image data chunk of a palette image (1, 4 or 8 bits per index): the header's image buffer
// holds one row of packed indices per image row, bottom-up as for truecolour.
#pragma once

#include <string_view>

#include "png/chunk.h"

namespace skinslice {

class TChunkIndexIDAT final : public TChunk {
public:
  static constexpr std::string_view kChunkType = "IDAT";

  explicit TChunkIndexIDAT(TPNGObject& owner) : TChunk(owner, kChunkType) {}

  // Refuses, before anything is written: EPNGError for a zero width or height, a format other
  // than a palette of 1, 4 or 8 bits, or an image buffer too small for the header's size.
  void CheckBeforeWrite() const override;

  // Filters the rows byte by byte (the byte on the left is one byte back at every depth) and
  // deflates them top to bottom, as the truecolour data chunk does.
  bool WriteChunk(TStream& stream) override;

  // The rows of indices, top row first: the compressed data is a function of them and the
  // image's settings.
  void WriteDescription(TStream& stream) override;
};

}  // namespace skinslice
