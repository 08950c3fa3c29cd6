/*
 * Encodes a palette image's packed index rows into IDAT data, or streams the same rows as their
 * description. Both paths run the check first, then walk the header's bottom-up buffer from its
 * last row, taking only the bytes that hold indices. When encoding, each row passes through the
 * filter bank into the writer.
 */
#include "png/chunk_index_idat.h"

#include <cstdint>
#include <cstring>

#include "png/chunk_ihdr.h"
#include "png/idat_encoder.h"
#include "png/png_errors.h"
#include "png/png_object.h"
#include "png/row_filters.h"

namespace skinslice {
namespace {

// Rounds up to whole bytes: 5 pixels at 4 bits are 20 bits, so 3 bytes. Row padding is not
// counted.
size_t RowBytes(const TChunkIHDR& header) { return (static_cast<size_t>(header.Width()) * header.BitDepth() + 7) / 8; }

}  // namespace

void TChunkIndexIDAT::CheckBeforeWrite() const {
  const TChunkIHDR& header = OwnerHeader();
  const uint8_t depth = header.BitDepth();
  if (header.Width() <= 0 || header.Height() <= 0) Raise<EPNGError>(kPngEmptyImageMessage);
  if (header.ColourType() != kColourTypePalette || (depth != 1 && depth != 4 && depth != 8)) {
    Raise<EPNGError>(kPngPixelFormatMessage);
  }
  // The stride test must precede the division: a positive width makes RowBytes at least 1, so a
  // zero stride is refused here.
  if (header.PixelBits() == nullptr || header.RowStride() < RowBytes(header) ||
      header.ImageSize() / header.RowStride() < static_cast<uint64_t>(header.Height())) {
    Raise<EPNGError>(kPngImageBufferMessage);
  }
}

bool TChunkIndexIDAT::WriteChunk(TStream& stream) {
  CheckBeforeWrite();
  const TChunkIHDR& header = OwnerHeader();
  const TPNGObject& image = OwnerImage();
  const size_t row_bytes = RowBytes(header);
  const auto height = static_cast<size_t>(header.Height());
  TRowFilterBank rows(row_bytes, 1, image.RowFilterSet());
  TIdatWriter writer(stream, image.DeflateLevel(), static_cast<uint32_t>(image.IdatLimit()), image.Deflater());
  for (size_t y = 0; y < height; ++y) {
    std::memcpy(rows.BeginRow(), header.PixelBits() + header.RowStride() * (height - 1 - y), row_bytes);
    writer.DeflateBytes(rows.FilterRow().framed, rows.FramedSize());
  }
  // Compressed bytes still held by the writer go out only here.
  writer.FinishDeflate();
  return true;
}

void TChunkIndexIDAT::WriteDescription(TStream& stream) {
  CheckBeforeWrite();
  const TChunkIHDR& header = OwnerHeader();
  const size_t row_bytes = RowBytes(header);
  const auto height = static_cast<size_t>(header.Height());
  WriteDescriptionHead(stream, "IDAT index rows", uint64_t{row_bytes} * height);
  for (size_t y = 0; y < height; ++y) stream.Write(header.PixelBits() + header.RowStride() * (height - 1 - y), row_bytes);
}

}  // namespace skinslice
