#include "classic/region_file.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/blank_trim.h"
#include "platform/ini_file.h"

namespace skinslice::classic {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A value as the format means it: anything after a second "=" is not part of it, and one pair of
// enclosing quotes (double or single) is taken off.
std::string_view CleanValue(std::string_view value) {
  value = TrimBlanks(value.substr(0, value.find('=')));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = TrimBlanks(value.substr(1, value.size() - 2));
  }
  return value;
}

// Decimal digits only; a count no input could fill saturates instead of overflowing.
std::optional<size_t> PlainCount(std::string_view item) {
  constexpr size_t kSaturated = size_t{1} << 40;
  if (item.empty()) return std::nullopt;
  size_t value = 0;
  for (char c : item) {
    if (!IsDigit(c)) return std::nullopt;
    value = std::min(kSaturated, value * 10 + static_cast<size_t>(c - '0'));
  }
  return value;
}

// The vertex counts, up to the first item that is not a plain number.
std::vector<size_t> ReadCounts(std::string_view value) {
  std::vector<size_t> counts;
  for (;;) {
    const size_t comma = value.find(',');
    const std::string_view item = TrimBlanks(value.substr(0, comma));
    if (!item.empty()) {
      const std::optional<size_t> count = PlainCount(item);
      if (!count) break;
      counts.push_back(*count);
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return counts;
}

// An optional "-" and decimal digits, clamped to the coordinate limit.
std::optional<int32_t> Coordinate(std::string_view item) {
  const bool negative = !item.empty() && item.front() == '-';
  if (negative) item.remove_prefix(1);
  if (item.empty()) return std::nullopt;
  int32_t magnitude = 0;
  for (char c : item) {
    if (!IsDigit(c)) return std::nullopt;
    magnitude = std::min(kRegionCoordinateLimit, magnitude * 10 + (c - '0'));
  }
  return negative ? -magnitude : magnitude;
}

bool IsPointSeparator(char c) { return c == ',' || IsBlankOrControl(c); }

// The coordinates as points, up to the first item that is not a number.
std::vector<Point> ReadPoints(std::string_view value) {
  std::vector<int32_t> numbers;
  size_t at = 0;
  while (at < value.size()) {
    if (IsPointSeparator(value[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < value.size() && !IsPointSeparator(value[end])) ++end;
    const std::optional<int32_t> number = Coordinate(value.substr(at, end - at));
    if (!number) break;
    numbers.push_back(*number);
    at = end;
  }
  std::vector<Point> points;
  points.reserve(numbers.size() / 2);
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back(Point{numbers[i], numbers[i + 1]});
  return points;
}

std::vector<Polygon> ReadSection(const TMemIniFile& ini, std::string_view section) {
  const std::string num_points = ini.ReadStringInFirstSection(section, "NumPoints", "");
  const std::string point_list = ini.ReadStringInFirstSection(section, "PointList", "");
  std::vector<Polygon> polygons;
  if (num_points.empty() || point_list.empty()) return polygons;

  const std::vector<Point> points = ReadPoints(CleanValue(point_list));
  size_t next = 0;
  for (size_t count : ReadCounts(CleanValue(num_points))) {
    // A short list gives the last polygons what remains; every count consumes its points (a
    // count below 3 never takes 3, so it is consumed and skipped).
    const size_t taken = std::min(count, points.size() - next);
    if (taken >= 3) {
      polygons.emplace_back(points.begin() + static_cast<std::ptrdiff_t>(next),
                            points.begin() + static_cast<std::ptrdiff_t>(next + taken));
    }
    next += taken;
  }
  return polygons;
}

}  // namespace

Regions ReadRegions(std::string_view text) {
  const TMemIniFile ini = TMemIniFile::FromText(text);
  Regions regions;
  regions.normal = ReadSection(ini, "Normal");
  regions.window_shade = ReadSection(ini, "WindowShade");
  regions.equalizer = ReadSection(ini, "Equalizer");
  regions.equalizer_ws = ReadSection(ini, "EqualizerWS");
  return regions;
}

}  // namespace skinslice::classic
