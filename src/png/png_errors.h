// Error classes and fixed messages of the PNG writer.
#pragma once

#include "platform/exceptions.h"

namespace skinslice {

// Any failure of the writer that is not a platform error: an image it refuses to write, or a
// failure reported by deflate.
SKINSLICE_ERROR_CLASS(EPNGError);

// The image's chunk list does not begin with a header chunk.
SKINSLICE_ERROR_CLASS(EPNGHeaderNotPresent);

inline constexpr const char* kPngHeaderNotPresentMessage =
    "This operation is not valid because the current image contains no valid header.";

// Refusals checked before the first byte of a file is written: each of these would otherwise
// give a file that no decoder accepts.
inline constexpr const char* kPngEmptyImageMessage = "Cannot write a PNG image of zero width or height";
inline constexpr const char* kPngInterlaceMessage = "Cannot write an interlaced PNG image";
inline constexpr const char* kPngPixelFormatMessage = "Only 8-bit RGB PNG images can be written";
inline constexpr const char* kPngDeflateLevelMessage = "PNG deflate level must be 0 to 9";
inline constexpr const char* kPngImageBufferMessage = "The PNG image buffer does not match its header";

}  // namespace skinslice
