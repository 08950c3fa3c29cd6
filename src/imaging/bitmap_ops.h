// The bitmap operations the sheet routines and the letter scanner work through.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace skinslice {

class TPNGObject;

// Reads a BMP sheet file as 32-bit pixels, row 0 on top. The name is looked up as an input file
// (an entry differing only in letter case serves when the exact name is absent).
TBitmap LoadBitmap32(const std::string& file_name);

// The pixel value at column x of row y. y is checked (EInvalidGraphicOperation
// "Scan line index out of range"); the caller keeps 0 <= x < width.
uint32_t PixelAt(const TBitmap& bitmap, int32_t x, int32_t y);

// A new (right − left) × (bottom − top) bitmap whose pixel (x, y) is the source's
// (left + x, top + y); pixels whose source lies outside the sheet are 0.
TBitmap CropBitmap(const TBitmap& source, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Writes bitmap as an 8-bit RGB PNG file with the smallest-output settings.
void SaveBitmapAsPng(const TBitmap& bitmap, const std::string& file_name);

// Deflate level 9, all five row filters, then writes png to file_name.
void SavePngSmallest(TPNGObject& png, const std::string& file_name);

}  // namespace skinslice
