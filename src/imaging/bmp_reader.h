// Decoding a BMP file's bytes into a 32-bit bitmap, row 0 on top. No file system is involved,
// so any bytes can be fed to it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap.h"

namespace skinslice {

// What decoding noticed without failing.
struct BmpDecodeInfo {
  uint64_t missing_bytes = 0;  // pixel data the headers declare but the file does not hold
};

// Reads headers of 12 (OS/2), 40, 52, 56, 64, 108 and 124 bytes; 1, 4, 8, 16, 24 and 32 bits
// per pixel; no compression, bit fields, RLE8 and RLE4; rows stored either way up.
// The fourth byte of a pixel is kept only for 32 bits without masks; otherwise it is 0.
// Zero bytes, or a width or height of 0, give an empty bitmap. Pixel data shorter than the image
// leaves the rest 0.
// Errors: EReadError "Stream read error" for a file that ends within its headers, masks or
// colour table; EInvalidGraphic "Bitmap image is not valid" for a file that is not a BMP or uses
// what is not loaded; EOutOfMemory when the pixels cannot be held.
TBitmap DecodeBmp(std::span<const uint8_t> bytes, BmpDecodeInfo* info = nullptr);

}  // namespace skinslice
