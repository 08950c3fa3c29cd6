// The visualizer's 24 colours, read from a skin's viscolor.txt.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace skinslice::classic {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 0 background, 1 grid dots, 2..17 spectrum bars top to bottom, 18..22 oscilloscope brightest to
// dimmest, 23 peak dots.
using VisColors = std::array<Rgb, 24>;

// The colours a skin gets for every index its file does not fill.
extern const VisColors kDefaultVisColors;

// Reads viscolor.txt. Lines end at LF (a CR before it is a blank). A line is accepted when it
// starts, after optional blanks, with three unsigned decimal numbers, each separated from the
// next by optional blanks and at most one comma; whatever follows the third number is ignored.
// Accepted lines fill indices 0, 1, 2, ... in order: a rejected line takes no index, lines after
// the 24th accepted one are ignored, and unfilled indices keep their default. A number above 255
// counts as 255. Blanks are the bytes 0 to 32 except LF, as in the settings reader. Never raises.
VisColors ReadVisColors(std::string_view text);

}  // namespace skinslice::classic
