// Every PNG file of classic/ goes out through here.
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace skinslice {
class OutputFolder;
}

namespace skinslice::classic {

// Writes bitmap (its red, green and blue; the fourth byte is not part of a pixel) as the PNG file
// name in folder: a palette image (1, 4 or 8 bits per index, colours in first-seen order) when
// it has at most 256 colours, else 8-bit RGB; deflate level 6. Errors as the PNG writer raises
// them (an empty bitmap: EPNGError).
void SaveClassicPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name);

// The same for a picture with transparent pixels (a cursor): a pixel whose fourth byte is below
// 128 is written fully transparent (as the one colour no other pixel has, marked by a
// transparency chunk), every other pixel opaque.
void SaveClassicPngWithAlpha(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name);

}  // namespace skinslice::classic
