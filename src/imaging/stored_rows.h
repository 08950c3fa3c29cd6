// Pixel data without run-length compression: rows of whole 32-bit words in stored order.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/bmp_format.h"
#include "platform/bitmap.h"

namespace skinslice {

// Decodes data into bitmap (already sized width × height, all 0). Only the rows and pixels that
// data covers are touched; the rest stays 0, so a short file costs no more than its bytes.
void DecodeStoredRows(std::span<const uint8_t> data, const BmpLayout& layout, const BmpPalette& palette,
                      TBitmap& bitmap);

}  // namespace skinslice
