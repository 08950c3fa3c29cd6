// Generated pictures for the benchmarks: the three kinds of content an encoder meets, made
// deterministically so that every run measures the same bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bitmap.h"

namespace skinslice::bench {

enum class ImageKind {
  kFlat,      // interface art: flat panels with bevelled edges and small text-like glyphs
  kGradient,  // smooth ramps in all three channels
  kNoisy,     // photo-like: smooth shapes under per-pixel noise
};

std::string_view ImageKindName(ImageKind kind);

// A width × height 32-bit bitmap of the given kind (fourth byte 0).
TBitmap MakeBenchImage(ImageKind kind, int32_t width, int32_t height);

}  // namespace skinslice::bench
