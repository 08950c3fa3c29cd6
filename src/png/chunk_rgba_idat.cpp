/*
 * Encodes RGBA pixels held by the chunk itself, or streams them as a description. Both paths first
 * run the check that ties the pixel count to the header's width and height, because the row copies
 * rely on it. Rows are already top-down and unpadded, so row y starts at y times the row size.
 */
#include "png/chunk_rgba_idat.h"

#include <cstdint>
#include <cstring>

#include "png/chunk_ihdr.h"
#include "png/idat_encoder.h"
#include "png/png_errors.h"
#include "png/png_object.h"
#include "png/row_filters.h"

namespace skinslice {
void TChunkRgbaIDAT::CheckBeforeWrite() const {
  const TChunkIHDR& header = OwnerHeader();
  const TPNGObject& image = OwnerImage();
  if (header.Width() <= 0 || header.Height() <= 0) Raise<EPNGError>(kPngEmptyImageMessage);
  if (image.InterlaceMode() != 0) Raise<EPNGError>(kPngInterlaceMessage);
  if (header.ColourType() != kColourTypeTruecolourAlpha || header.BitDepth() != 8) {
    Raise<EPNGError>(kPngPixelFormatMessage);
  }
  if (image.DeflateLevel() > TPNGObject::kMaxDeflateLevel) Raise<EPNGError>(kPngDeflateLevelMessage);
  // Width and height are positive 32-bit values: the product fits in 64 bits.
  const uint64_t size = uint64_t{kPixelBytes} * static_cast<uint64_t>(header.Width()) * static_cast<uint64_t>(header.Height());
  // An exact match, so surplus bytes are refused as well as missing ones: 2 by 3 pixels need 24.
  if (pixels_.size() != size) Raise<EPNGError>(kPngImageBufferMessage);
}

bool TChunkRgbaIDAT::WriteChunk(TStream& stream) {
  CheckBeforeWrite();
  const TChunkIHDR& header = OwnerHeader();
  const TPNGObject& image = OwnerImage();
  const size_t row_bytes = kPixelBytes * static_cast<size_t>(header.Width());
  const auto height = static_cast<size_t>(header.Height());
  TRowFilterBank rows(row_bytes, kPixelBytes, image.RowFilterSet());
  TIdatWriter writer(stream, image.DeflateLevel(), static_cast<uint32_t>(image.IdatLimit()), image.Deflater());
  for (size_t y = 0; y < height; ++y) {
    // The raw row must be in the place BeginRow returns before FilterRow is called.
    std::memcpy(rows.BeginRow(), pixels_.data() + row_bytes * y, row_bytes);
    writer.DeflateBytes(rows.FilterRow().framed, rows.FramedSize());
  }
  writer.FinishDeflate();
  return true;
}

void TChunkRgbaIDAT::WriteDescription(TStream& stream) {
  CheckBeforeWrite();
  WriteDescriptionHead(stream, "IDAT rgba8 rows", pixels_.size());
  stream.Write(pixels_.data(), pixels_.size());
}

}  // namespace skinslice
