// Which pixels of a window the polygons of region.txt leave visible.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "classic/region_file.h"

namespace skinslice::classic {

// One byte per pixel of a width x height window, row 0 first: 1 where the pixel shows, 0 where the
// window is cut away.
struct WindowShape {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> visible;
};

// The pixels whose centre (x + 0.5, y + 0.5) lies inside at least one of the polygons: the player
// cuts its windows with hard edges, so a pixel shows whole or not at all. Inside a polygon means
// a winding number other than 0 (every loop of a polygon that crosses itself counts). A centre on
// a slanted edge is taken as lying just right of it, so that of two polygons sharing that edge
// exactly one holds it. Nothing when there are no polygons: the window is not cut. Coordinates
// lie within +-kRegionCoordinateLimit, as ReadRegions gives them, and the size below it.
std::optional<WindowShape> ShapeOf(const std::vector<Polygon>& polygons, int32_t width, int32_t height);

}  // namespace skinslice::classic
