// Whether a pixel's centre lies inside polygons, for the tests of the windows' shapes: the
// winding number from the side of each edge the centre lies on, pixel by pixel (an oracle kept
// apart from the converter's row-by-row fill).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <cstddef>
#include <utility>
#include <vector>

namespace skinslice::test {

using OraclePolygon = std::vector<std::pair<int32_t, int32_t>>;  // x, y on pixel edges

// The winding number of the polygon around the centre of pixel (x, y), moved right by a distance
// too small to reach any other edge: a centre on an edge counts as lying right of it.
int WindingAroundCentre(const OraclePolygon& polygon, int32_t x, int32_t y);

// The centre of pixel (x, y) is inside at least one polygon (winding number other than 0).
bool CentreInside(const std::vector<OraclePolygon>& polygons, int32_t x, int32_t y);

// The rectangles of a path of shapes.css drawn into a width x height count of how many cover each
// pixel (row 0 first), or nothing when the path holds anything but rectangles
// "Mx0,y0 Hx1 Vy1 Hx0 Z" inside that size, one blank apart.
std::optional<std::vector<int>> DrawPixelPath(const std::string& path, int32_t width, int32_t height);

}  // namespace skinslice::test
