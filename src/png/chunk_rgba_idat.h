// The image data chunk of an 8-bit RGBA image: its rows are held by the chunk itself, top to
// bottom, since the header's image buffer has no room for alpha.
#pragma once

#include <string_view>
#include <vector>

#include "png/chunk.h"

namespace skinslice {

class TChunkRgbaIDAT final : public TChunk {
public:
  static constexpr std::string_view kChunkType = "IDAT";
  static constexpr size_t kPixelBytes = 4;

  explicit TChunkRgbaIDAT(TPNGObject& owner) : TChunk(owner, kChunkType) {}

  // Width × height × 4 bytes: red, green, blue, alpha per pixel, row 0 first.
  void SetPixels(std::vector<uint8_t> pixels) noexcept { pixels_ = std::move(pixels); }

  // Refuses, before anything is written: EPNGError for a zero width or height, an interlace mode
  // other than none, a format other than 8-bit RGBA, a deflate level above 9, or pixels that do
  // not fill the header's size.
  void CheckBeforeWrite() const override;

  // Filters each row with the image's filter set (the byte on the left is one pixel back) and
  // deflates the rows top to bottom. Samples go out as they are: the output sample table is not
  // applied.
  bool WriteChunk(TStream& stream) override;

  // The pixels as held: the compressed data is a function of them and the image's settings.
  void WriteDescription(TStream& stream) override;

private:
  std::vector<uint8_t> pixels_;
};

}  // namespace skinslice
