// Any bytes as viscolor.txt and as region.txt. Beyond never failing: every polygon has at least
// three points within the coordinate limit; both readers give the same result for the text with
// its ASCII letters upper-cased and with every LF made CR LF; the visualizer colours keep their
// indices when a rejected line is put in front, move one index on when an accepted line is, and
// are all taken from the first 24 accepted lines; a valid [Normal] section put in front wins over
// any later one and leaves the other sections as the text alone gives them. Each section's window
// shape is the union of its polygons' shapes, and its clip path of rectangles is never empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classic/region_file.h"
#include "classic/shape_css.h"
#include "classic/window_shape.h"
#include "classic/vis_colors.h"
#include "fuzz_check.h"

namespace skinslice::fuzz {
namespace {

using classic::Polygon;
using classic::Regions;
using classic::Rgb;
using classic::VisColors;

FUZZ_NO_COVERAGE std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

FUZZ_NO_COVERAGE std::string CrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void CheckVisColors(std::string_view input) {
  const VisColors colours = classic::ReadVisColors(input);
  FUZZ_CHECK(classic::ReadVisColors(UpperCaseAscii(input)) == colours);
  FUZZ_CHECK(classic::ReadVisColors(CrLf(input)) == colours);
  // A rejected line takes no index.
  FUZZ_CHECK(classic::ReadVisColors("not a colour 1,2,3\n" + std::string(input)) == colours);

  // An accepted line in front takes index 0 and moves each colour the text set one index on.
  const VisColors shifted = classic::ReadVisColors("1 2,3 // first\n" + std::string(input));
  FUZZ_CHECK((shifted[0] == Rgb{1, 2, 3}));
  const VisColors& defaults = classic::kDefaultVisColors;
  for (size_t i = 1; i < shifted.size(); ++i) {
    FUZZ_CHECK(shifted[i] == colours[i - 1] || (shifted[i] == defaults[i] && colours[i - 1] == defaults[i - 1]));
  }

  // Nothing after the 24th accepted line counts.
  std::string full;
  for (int i = 0; i < 24; ++i) full += "0,0,0\n";
  for (const Rgb& colour : classic::ReadVisColors(full + std::string(input))) FUZZ_CHECK((colour == Rgb{0, 0, 0}));
}

void CheckPolygons(const std::vector<Polygon>& polygons) {
  for (const Polygon& polygon : polygons) {
    FUZZ_CHECK(polygon.size() >= 3);
    for (const classic::Point& p : polygon) {
      FUZZ_CHECK(p.x >= -classic::kRegionCoordinateLimit && p.x <= classic::kRegionCoordinateLimit);
      FUZZ_CHECK(p.y >= -classic::kRegionCoordinateLimit && p.y <= classic::kRegionCoordinateLimit);
    }
  }
}

// A pixel shows in a section's shape when it shows in the shape of one of its polygons alone.
void CheckShape(const std::vector<Polygon>& polygons) {
  constexpr int32_t kWidth = 275, kHeight = 116;
  const auto shape = classic::ShapeOf(polygons, kWidth, kHeight);
  FUZZ_CHECK(shape.has_value() == !polygons.empty());
  if (!shape) return;
  FUZZ_CHECK(shape->visible.size() == size_t{kWidth} * kHeight);
  std::vector<uint8_t> union_of_each(shape->visible.size(), 0);
  for (const Polygon& polygon : polygons) {
    const auto alone = classic::ShapeOf({polygon}, kWidth, kHeight);
    for (size_t i = 0; i < union_of_each.size(); ++i) union_of_each[i] |= alone->visible[i];
  }
  FUZZ_CHECK(shape->visible == union_of_each);
  FUZZ_CHECK(!classic::PixelPath(*shape).empty());
}

void CheckRegions(std::string_view input) {
  const Regions regions = classic::ReadRegions(input);
  for (const auto* section : {&regions.normal, &regions.window_shade, &regions.equalizer, &regions.equalizer_ws}) {
    CheckPolygons(*section);
    CheckShape(*section);
  }
  FUZZ_CHECK(classic::ReadRegions(UpperCaseAscii(input)) == regions);
  FUZZ_CHECK(classic::ReadRegions(CrLf(input)) == regions);

  // The first [Normal] wins; the text that follows starts in a section of no window.
  const Regions first = classic::ReadRegions(
      "[normal]\nNumPoints=3\nPointList=0,0 275,0 0,116\n[prefix end]\n" + std::string(input));
  FUZZ_CHECK(first.normal == (std::vector<Polygon>{{{0, 0}, {275, 0}, {0, 116}}}));
  FUZZ_CHECK(first.window_shade == regions.window_shade);
  FUZZ_CHECK(first.equalizer == regions.equalizer);
  FUZZ_CHECK(first.equalizer_ws == regions.equalizer_ws);
}

}  // namespace
}  // namespace skinslice::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  skinslice::fuzz::CheckVisColors(input);
  skinslice::fuzz::CheckRegions(input);
  return 0;
}
