/*
 * Turns window shapes into clip-path rules. ShapeCss has AppendRule ask ShapeOf for each window's
 * pixel mask; PixelPath scans that mask from the top, merging equal neighbouring rows into bands,
 * and AppendBand writes a band's rectangles. A window without a shape adds no rule.
 */
#include "classic/shape_css.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "classic/window_layout.h"

namespace skinslice::classic {
namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;  // [from, to) of visible columns

Runs RunsOfRow(const WindowShape& shape, int32_t y) {
  Runs runs;
  const uint8_t* row = shape.visible.data() + static_cast<size_t>(y) * static_cast<size_t>(shape.width);
  for (int32_t x = 0; x < shape.width;) {
    if (row[x] == 0) {
      ++x;
      continue;
    }
    const int32_t from = x;
    while (x < shape.width && row[x] != 0) ++x;
    // x is now one past the last visible pixel, which is that pixel's right edge, so AppendBand
    // can write it unchanged.
    runs.emplace_back(from, x);
  }
  return runs;
}

void AppendBand(std::string& path, const Runs& runs, int32_t top, int32_t bottom) {
  for (const auto& [from, to] : runs) {
    if (!path.empty()) path += ' ';
    path += 'M';
    path += std::to_string(from);
    path += ',';
    path += std::to_string(top);
    path += " H";
    path += std::to_string(to);
    path += " V";
    path += std::to_string(bottom);
    path += " H";
    path += std::to_string(from);
    path += " Z";
  }
}

void AppendRule(std::string& css, std::string_view window, const std::vector<Polygon>& polygons, int32_t height) {
  const auto shape = ShapeOf(polygons, kWindowWidth, height);
  if (!shape) return;
  css += ".skin_window_" + std::string(window) + " { clip-path: path(\"" + PixelPath(*shape) + "\"); }\n";
}

}  // namespace

std::string PixelPath(const WindowShape& shape) {
  std::string path;
  Runs band;
  int32_t top = 0;
  // The extra round at y == height reads no row; it only flushes the last band, which would
  // otherwise be lost.
  for (int32_t y = 0; y <= shape.height; ++y) {
    Runs runs = y < shape.height ? RunsOfRow(shape, y) : Runs{};
    // With run [2, 5) in rows 0 and 1 and none in row 2, y = 2 writes "M2,0 H5 V2 H2 Z". Empty
    // bands write nothing.
    if (y < shape.height && runs == band) continue;
    AppendBand(path, band, top, y);
    band = std::move(runs);
    top = y;
  }
  // A shape with no visible pixel must still hide its window, so its path encloses nothing instead
  // of being empty.
  return path.empty() ? "M0,0 Z" : path;
}

std::string ShapeCss(const Regions& regions) {
  std::string rules;
  AppendRule(rules, "main", regions.normal, kWindowHeight);
  AppendRule(rules, "main_shaded", regions.window_shade, kShadedHeight);
  AppendRule(rules, "equalizer", regions.equalizer, kWindowHeight);
  AppendRule(rules, "equalizer_shaded", regions.equalizer_ws, kShadedHeight);
  if (rules.empty()) return rules;
  return "/* The windows' shapes from region.txt, cut along pixel edges as the player cuts them: a pixel\n"
         "   shows when its centre lies inside a polygon of the window's section. Link this file after\n"
         "   classic.css, in the same element, whose smoothed clip paths these replace. As there, every\n"
         "   rule applies inside the element that holds the <link>, so that skins can share a page. */\n"
         "@scope {\n" +
         rules + "}\n";
}

}  // namespace skinslice::classic
