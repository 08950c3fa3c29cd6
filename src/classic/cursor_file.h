// A skin's cursor files: a plain cursor (an icon directory whose image is a device-independent
// bitmap followed by its AND mask) or an animated one (a RIFF "ACON" file whose frames are plain
// cursors). The first image shown is decoded by the BMP reader, the mask becoming its alpha.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap.h"

namespace skinslice::classic {

// The largest side a cursor image may have: an icon directory cannot name more.
inline constexpr int32_t kMaxCursorSide = 256;

struct CursorImage {
  // Row 0 on top. The fourth byte: the image's own alpha when own_alpha, else 255 where the
  // pointer is drawn and 0 where it is not.
  TBitmap bitmap;
  bool own_alpha = false;  // a 32-bit image whose fourth bytes are not all 0
  int32_t hotspot_x = 0;
  int32_t hotspot_y = 0;
};

// The first image of a cursor file: its first directory entry, or for an animated cursor the frame
// its first step shows. 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed; a 32-bit image whose
// fourth bytes are not all 0 takes them as alpha, any other takes its AND mask (a set bit: not
// drawn). An icon (type 1) has its hotspot at 0, 0.
// Errors: EReadError "Stream read error" for a file that ends within a header or before its image
// or mask ends; EInvalidGraphic for anything else it cannot read (with the reason); EOutOfMemory.
CursorImage DecodeCursor(std::span<const uint8_t> bytes);

}  // namespace skinslice::classic
