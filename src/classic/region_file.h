// The window shapes of a skin's region.txt: per window, polygons whose union is the visible area.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace skinslice::classic {

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Vertices in window pixels, on pixel edges; at least three.
using Polygon = std::vector<Point>;

// Sections [Normal], [WindowShade], [Equalizer] and [EqualizerWS]. Only valid polygons are kept;
// an empty list means the window is not clipped.
struct Regions {
  std::vector<Polygon> normal, window_shade, equalizer, equalizer_ws;
  friend bool operator==(const Regions&, const Regions&) = default;
};

// Coordinates beyond this many pixels from the window's corner are brought back to it: no
// window is that large, and the stylesheet keeps short numbers.
inline constexpr int32_t kRegionCoordinateLimit = 100000;

// Reads region.txt by the settings reader's rules for lines, sections, keys and comments, except
// that of two sections with the same name the first is used (the key's last line in it wins).
// In a section, NumPoints lists the vertex count of each polygon and PointList all their
// coordinates; a section lacking either has no polygons. Both values lose anything from a second
// "=" on, then one pair of enclosing quotes.
// - NumPoints: items between commas, trimmed; empty items are dropped. An item that is not a
//   plain decimal number (an inline comment, a sign) ends the list: its polygon and the later
//   ones are dropped, since where their points start is unknown.
// - PointList: items between commas and blanks, empty ones dropped; each is an optional "-" and
//   decimal digits, clamped to +-kRegionCoordinateLimit. The first item that is not such a
//   number ends the list. Numbers pair up as x, y; an unpaired last number is dropped.
// - Polygon j takes the next NumPoints[j] points, or what remains when fewer do. A count below 3
//   still consumes its points; a polygon with fewer than 3 points is dropped.
// Never raises.
Regions ReadRegions(std::string_view text);

}  // namespace skinslice::classic
