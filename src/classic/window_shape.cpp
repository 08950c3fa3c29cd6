#include "classic/window_shape.h"

#include <algorithm>
#include <utility>

namespace skinslice::classic {
namespace {

// Rounds n / d up; d > 0.
int64_t CeilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

// Where an edge crosses the line through the centres of row y: the first column whose centre
// lies at or right of the crossing, and +1 or -1 by the edge's direction. Nothing for an edge that
// does not cross that line; no vertex lies on it, since vertices are on whole pixels.
std::optional<std::pair<int64_t, int>> Crossing(const Point& a, const Point& b, int32_t y) {
  if (std::min(a.y, b.y) > y || std::max(a.y, b.y) <= y) return std::nullopt;
  // The crossing's x is a.x + (y + 0.5 - a.y) * dx / dy; column x has it at or left of its centre
  // when x >= crossing - 0.5. Doubled, to stay in integers (coordinates are bounded, so these
  // products stay far inside 64 bits).
  int64_t dy = int64_t{b.y} - a.y;
  const int64_t dx = int64_t{b.x} - a.x;
  int64_t numerator = 2 * int64_t{a.x} * dy + (2 * int64_t{y} + 1 - 2 * int64_t{a.y}) * dx - dy;
  const int direction = dy > 0 ? 1 : -1;
  if (dy < 0) {
    dy = -dy;
    numerator = -numerator;
  }
  return std::pair{CeilDiv(numerator, 2 * dy), direction};
}

}  // namespace

std::optional<WindowShape> ShapeOf(const std::vector<Polygon>& polygons, int32_t width, int32_t height) {
  if (polygons.empty()) return std::nullopt;
  WindowShape shape{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
  std::vector<std::pair<int64_t, int>> crossings;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = shape.visible.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (const Polygon& polygon : polygons) {
      crossings.clear();
      for (size_t i = 0; i < polygon.size(); ++i) {
        if (const auto crossing = Crossing(polygon[i], polygon[(i + 1) % polygon.size()], y)) {
          crossings.push_back(*crossing);
        }
      }
      std::sort(crossings.begin(), crossings.end());
      // Columns from one crossing to the next have the winding number of the crossings passed.
      int winding = 0;
      int64_t from = 0;
      for (const auto& [column, direction] : crossings) {
        const int64_t to = std::clamp<int64_t>(column, 0, width);
        if (winding != 0) std::fill(row + from, row + std::max(from, to), uint8_t{1});
        from = std::max(from, to);
        winding += direction;
      }
      if (winding != 0) std::fill(row + from, row + width, uint8_t{1});
    }
  }
  return shape;
}

}  // namespace skinslice::classic
