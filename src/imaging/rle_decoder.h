// Run-length compressed pixel data (RLE8 and RLE4), stored bottom row first.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/bmp_format.h"
#include "platform/bitmap.h"

namespace skinslice {

enum class RleKind { kRle8, kRle4 };

// Decodes stream into bitmap (already sized, all 0). Runs are clipped at the row's and the
// image's end; a stream that ends early leaves the rest 0. Each step consumes stream bytes and
// writes at most 255 pixels, so the work is bounded by the stream's length whatever the header
// declares.
void DecodeRle(std::span<const uint8_t> stream, RleKind kind, const BmpPalette& palette, TBitmap& bitmap);

}  // namespace skinslice
