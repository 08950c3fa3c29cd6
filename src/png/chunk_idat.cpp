#include "png/chunk_idat.h"

#include <cstdint>

#include "png/chunk_ihdr.h"
#include "png/idat_encoder.h"
#include "png/png_errors.h"
#include "png/png_object.h"
#include "png/row_filters.h"

namespace skinslice {
namespace {

constexpr size_t kRgb8PixelBytes = 3;
constexpr uint8_t kMaxDeflateLevel = 9;

bool IsIdentity(const std::array<uint8_t, 256>& table) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] != i) return false;
  }
  return true;
}

constexpr size_t kCacheLine = 64;

void PrefetchRow(const uint8_t* row, size_t size) {
  for (size_t offset = 0; offset < size; offset += kCacheLine) __builtin_prefetch(row + offset);
}

}  // namespace

void TChunkIDAT::CheckBeforeWrite() const {
  const TChunkIHDR& header = OwnerHeader();
  const TPNGObject& image = OwnerImage();
  if (header.Width() <= 0 || header.Height() <= 0) Raise<EPNGError>(kPngEmptyImageMessage);
  if (image.InterlaceMode() != 0) Raise<EPNGError>(kPngInterlaceMessage);
  if (header.ColourType() != kColourTypeTruecolour || header.BitDepth() != 8) Raise<EPNGError>(kPngPixelFormatMessage);
  if (image.DeflateLevel() > TPNGObject::kMaxDeflateLevel) Raise<EPNGError>(kPngDeflateLevelMessage);
  // Width and height are positive 32-bit values, so these products fit in 64 bits.
  const auto width = static_cast<uint64_t>(header.Width());
  const auto height = static_cast<uint64_t>(header.Height());
  if (header.PixelBits() == nullptr || header.RowStride() < kRgb8PixelBytes * width ||
      header.ImageSize() / header.RowStride() < height) {
    Raise<EPNGError>(kPngImageBufferMessage);
  }
}

bool TChunkIDAT::WriteChunk(TStream& stream) {
  CheckBeforeWrite();
  const TChunkIHDR& header = OwnerHeader();
  const TPNGObject& image = OwnerImage();
  const auto width = static_cast<size_t>(header.Width());
  const auto height = static_cast<size_t>(header.Height());
  const size_t stride = header.RowStride();
  const auto& sample_table = image.OutputSampleTable();
  const bool identity = IsIdentity(sample_table);

  TRowFilterBank rows(kRgb8PixelBytes * width, kRgb8PixelBytes, image.RowFilterSet());
  TIdatWriter writer(stream, image.DeflateLevel(), static_cast<uint32_t>(image.IdatLimit()), image.Deflater());
  // The buffer is bottom-up: its last row is the image's top row, which goes out first.
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* source = header.PixelBits() + stride * (height - 1 - y);
    uint8_t* raw = rows.BeginRow();
    if (identity) {
      ConvertRowRgb8(source, raw, width);
    } else {
      ConvertRowRgb8(source, raw, width, sample_table);
    }
    // Rows are read from the buffer's end towards its start, which the processor's own
    // prefetching follows poorly on large images: ask for the next row while this one is
    // filtered and deflated.
    if (y + 1 < height) PrefetchRow(source - stride, kRgb8PixelBytes * width);
    const TRowFilterBank::Choice choice = rows.FilterRow();
    // The filter-type byte and the row in one feed: deflate sees the same byte stream.
    writer.DeflateBytes(choice.framed, rows.FramedSize());
  }
  writer.FinishDeflate();
  return true;
}

void TChunkIDAT::WriteDescription(TStream& stream) {
  CheckBeforeWrite();
  const TChunkIHDR& header = OwnerHeader();
  const auto& sample_table = OwnerImage().OutputSampleTable();
  const bool identity = IsIdentity(sample_table);
  const size_t row_bytes = kRgb8PixelBytes * static_cast<size_t>(header.Width());
  const auto height = static_cast<size_t>(header.Height());
  // Fits: CheckBeforeWrite found the buffer holds height rows of row_bytes.
  WriteDescriptionHead(stream, identity ? "IDAT rgb8 rows" : "IDAT rgb8 rows mapped", uint64_t{row_bytes} * height);
  if (!identity) stream.Write(sample_table.data(), sample_table.size());
  const size_t stride = header.RowStride();
  for (size_t y = 0; y < height; ++y) stream.Write(header.PixelBits() + stride * (height - 1 - y), row_bytes);
}

}  // namespace skinslice
