// The bitmap operations the sheet routines and the letter scanner work through.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace skinslice {

struct BmpDecodeInfo;
class SkinSource;

// Reads a BMP sheet file of the working directory as 32-bit pixels, row 0 on top. The name is
// looked up as an input file (an entry differing only in letter case serves when the exact name
// is absent).
TBitmap LoadBitmap32(const std::string& file_name);

// The same for the entry real_name of source, as its FindInputFile gave it; info, when given,
// learns what the decoder noticed.
TBitmap LoadBitmap32(const SkinSource& source, const std::string& real_name, BmpDecodeInfo* info = nullptr);

// The pixel value at column x of row y. y is checked (EInvalidGraphicOperation
// "Scan line index out of range"); the caller keeps 0 <= x < width.
uint32_t PixelAt(const TBitmap& bitmap, int32_t x, int32_t y);

// A new (right − left) × (bottom − top) bitmap whose pixel (x, y) is the source's
// (left + x, top + y); pixels whose source lies outside the sheet are 0.
TBitmap CropBitmap(const TBitmap& source, int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace skinslice
