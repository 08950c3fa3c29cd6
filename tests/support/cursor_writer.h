// Cursor files for tests, written from a picture by the file format alone: a plain cursor (an
// icon directory, a bitmap header, colour table, colour pixels and AND mask) and an animated one
// (a RIFF "ACON" file of such frames).
#pragma once

#include <cstdint>
#include <vector>

namespace skinslice::test {

struct CursorPicture {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bit_count = 4;          // 1, 4, 8, 24 or 32
  std::vector<uint32_t> palette;   // 0xRRGGBB, for 8 bits and fewer
  std::vector<uint32_t> pixels;    // row 0 on top: a palette index, or 0xAARRGGBB (alpha kept for 32 bits)
  std::vector<bool> hidden;        // row 0 on top: the AND mask's bit (true: not drawn)
  uint16_t hotspot_x = 0;
  uint16_t hotspot_y = 0;
  uint16_t type = 2;               // 2 cursor, 1 icon
};

std::vector<uint8_t> CursorFileBytes(const CursorPicture& picture);

// frames: whole cursor files. seq: the steps' frame indices (none: no "seq " chunk). in_info:
// the frame list inside an INFO list, as one authoring tool writes it.
std::vector<uint8_t> AnimatedCursorBytes(const std::vector<std::vector<uint8_t>>& frames,
                                         const std::vector<uint32_t>& seq = {}, bool in_info = false,
                                         bool with_header = true);

// A picture of width x height in bit_count bits with colours and mask that differ from pixel to
// pixel (a palette of 2^bits entries for 8 bits and fewer).
CursorPicture PatternCursor(int32_t width, int32_t height, uint16_t bit_count);

}  // namespace skinslice::test
