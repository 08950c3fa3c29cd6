#include "imaging/bitmap_ops.h"

#include <algorithm>
#include <cstring>

#include "imaging/bmp_reader.h"
#include "platform/exceptions.h"
#include "platform/folder_source.h"

namespace skinslice {

TBitmap LoadBitmap32(const std::string& file_name) {
  const FolderSource source = FolderSource::WorkingDirectory();
  // Errors name the entry actually found (GEN.BMP for gen.bmp), else the name as given.
  return LoadBitmap32(source, source.FindInputFile(file_name).value_or(file_name));
}

TBitmap LoadBitmap32(const SkinSource& source, const std::string& real_name, BmpDecodeInfo* info) {
  const std::vector<uint8_t> bytes = source.ReadInputFile(real_name);
  return DecodeBmp(bytes, info);
}

uint32_t PixelAt(const TBitmap& bitmap, int32_t x, int32_t y) { return bitmap.ScanLine(y)[x]; }

TBitmap CropBitmap(const TBitmap& source, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Widths in 64 bits: right − left of two arbitrary 32-bit values may not fit in 32.
  const int64_t width = int64_t{right} - left;
  const int64_t height = int64_t{bottom} - top;
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) Raise<EInvalidGraphic>(kInvalidBitmapMessage);
  TBitmap piece;
  piece.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (piece.Empty()) return piece;
  // The part of the rectangle that lies on the sheet; everything else stays 0.
  const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(right, source.Width());
  const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(bottom, source.Height());
  if (x0 >= x1 || y0 >= y1) return piece;
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t* from = source.ScanLine(static_cast<int32_t>(y)) + x0;
    uint32_t* to = piece.ScanLine(static_cast<int32_t>(y - top)) + (x0 - left);
    std::memcpy(to, from, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
  }
  return piece;
}

}  // namespace skinslice
