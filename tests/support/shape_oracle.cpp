#include "support/shape_oracle.h"

#include <string_view>


namespace skinslice::test {
namespace {

// Twice the cross product of (b - a) and (p - a), in doubled coordinates: > 0 when p lies left of
// the line a -> b (y growing upwards).
int64_t Side(std::pair<int64_t, int64_t> a, std::pair<int64_t, int64_t> b, int64_t px2, int64_t py2) {
  return (2 * b.first - 2 * a.first) * (py2 - 2 * a.second) - (px2 - 2 * a.first) * (2 * b.second - 2 * a.second);
}

}  // namespace

int WindingAroundCentre(const OraclePolygon& polygon, int32_t x, int32_t y) {
  const int64_t px2 = 2 * int64_t{x} + 1;
  const int64_t py2 = 2 * int64_t{y} + 1;
  int winding = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const std::pair<int64_t, int64_t> a = polygon[i];
    const std::pair<int64_t, int64_t> b = polygon[(i + 1) % polygon.size()];
    const int64_t side = Side(a, b, px2, py2);
    // Moved right, a point on the edge lies right of an upward edge and left of a downward one:
    // a side of 0 counts for neither.
    if (2 * a.second < py2 && py2 < 2 * b.second && side > 0) ++winding;
    if (2 * b.second < py2 && py2 < 2 * a.second && side < 0) --winding;
  }
  return winding;
}

bool CentreInside(const std::vector<OraclePolygon>& polygons, int32_t x, int32_t y) {
  for (const OraclePolygon& polygon : polygons) {
    if (WindingAroundCentre(polygon, x, y) != 0) return true;
  }
  return false;
}

std::optional<std::vector<int>> DrawPixelPath(const std::string& path, int32_t width, int32_t height) {
  // Rectangles "Mx0,y0 Hx1 Vy1 Hx0 Z", one space apart, and nothing else; at least one.
  if (path.empty()) return std::nullopt;
  std::vector<int> coverage(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  size_t at = 0;
  const auto literal = [&](std::string_view text) {
    if (path.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  const auto number = [&](int& value) {
    const size_t start = at;
    value = 0;
    while (at < path.size() && path[at] >= '0' && path[at] <= '9' && at - start < 9) {
      value = value * 10 + (path[at++] - '0');
    }
    return at > start && (at == path.size() || path[at] < '0' || path[at] > '9');
  };
  while (at < path.size()) {
    if (at > 0 && !literal(" ")) return std::nullopt;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, back = 0;
    if (!(literal("M") && number(x0) && literal(",") && number(y0) && literal(" H") && number(x1) && literal(" V") &&
          number(y1) && literal(" H") && number(back) && literal(" Z"))) {
      return std::nullopt;
    }
    if (back != x0 || x0 >= x1 || y0 >= y1 || x1 > width || y1 > height) return std::nullopt;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) ++coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    }
  }
  return coverage;
}

}  // namespace skinslice::test
