// Every PNG file of classic/ goes out through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"

namespace skinslice {
class OutputFolder;
}

namespace skinslice::classic {

// Writes bitmap (its red, green and blue; the fourth byte is not part of a pixel) as the PNG file
// name in folder: a palette image (1, 4 or 8 bits per index, colours in first-seen order) when
// it has at most 256 colours, else 8-bit RGB; libdeflate at level 7. Errors as the PNG writer raises
// them (an empty bitmap: EPNGError).
void SaveClassicPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name);

// The same, cut to a shape: visible holds one byte per pixel, row 0 first; a pixel whose byte is
// 0 is written fully transparent (its colour dropped), any other fully opaque. With a palette,
// the transparent pixels share one entry of their own, the first, which tRNS marks transparent,
// so that 255 colours are left for the rest; an image with more is written as 8-bit RGBA. An
// empty visible writes exactly what the form without it writes; a visible of another size than
// the bitmap's raises EPNGError.
void SaveClassicPng(const TBitmap& bitmap, std::span<const uint8_t> visible, const OutputFolder& folder,
                    const std::string& name);

// The first form for a picture with transparent pixels of its own (a cursor with an AND mask): a
// pixel whose fourth byte is below 128 is written fully transparent (as the one colour no other
// pixel has, marked by a transparency chunk), every other pixel opaque.
void SaveClassicPngWithAlpha(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name);

// A picture with an alpha channel of its own (a 32-bit cursor): 8-bit RGBA, each pixel's fourth
// byte its alpha as it is, its colour as it is. An empty bitmap raises EPNGError.
void SaveClassicRgbaPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name);

}  // namespace skinslice::classic
