#include "classic/classic_css.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "classic/window_layout.h"

namespace skinslice::classic {
namespace {

std::string Px(int32_t value) { return value == 0 ? "0" : std::to_string(value) + "px"; }

// Twice the signed area; positive for a clockwise walk on the screen (y grows downwards).
int64_t DoubledArea(const Polygon& polygon) {
  int64_t sum = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    sum += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
  }
  return sum;
}

void AppendSprites(std::string& css, const SheetsPresent& present) {
  for (const Sprite& sprite : Sprites()) {
    const auto source = SourceOf(sprite, present);
    if (!source) continue;
    css += ".skin_" + sprite.name + " { background: url(\"" + std::string(SheetStemOf(source->sheet)) + ".png\") " +
           Px(-source->rect.x) + " " + Px(-source->rect.y) + " no-repeat; width: " + Px(source->rect.w) +
           "; height: " + Px(source->rect.h) + "; }\n";
  }
}

void AppendWindow(std::string& css, std::string_view name, int32_t height, const std::vector<Polygon>& shape) {
  css += ".skin_window_" + std::string(name) + " { position: relative; overflow: hidden; background: #000; width: " +
         Px(kWindowWidth) + "; height: " + Px(height) + ";";
  if (!shape.empty()) css += " clip-path: path(\"" + ClipPath(shape) + "\");";
  css += " }\n";
}

void AppendPlacements(std::string& css, const SheetsPresent& present) {
  for (const Placement& placement : Placements(present[static_cast<size_t>(Sheet::kNumsEx)])) {
    css += ".skin_at_" + placement.element + " { position: absolute; left: " + Px(placement.box.x) +
           "; top: " + Px(placement.box.y) + "; width: " + Px(placement.box.w) + "; height: " + Px(placement.box.h) + ";";
    if (placement.element == "main_title_text") css += " overflow: hidden;";
    if (placement.travel != 0) css += " --skin-travel: " + std::to_string(placement.travel) + ";";
    css += " }\n";
  }
}

void AppendColors(std::string& css, const VisColors& colors) {
  css += ":scope {\n";
  for (size_t i = 0; i < colors.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colors[i].r, colors[i].g, colors[i].b);
    css += "  --skin-vis-" + std::to_string(i) + ": " + hex + ";\n";
  }
  css += "}\n";
}

}  // namespace

std::string ClipPath(const std::vector<Polygon>& polygons) {
  std::string path;
  for (const Polygon& polygon : polygons) {
    if (polygon.empty()) continue;
    const bool reverse = DoubledArea(polygon) < 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point& point = reverse ? polygon[polygon.size() - 1 - i] : polygon[i];
      if (!path.empty()) path += ' ';
      path += i == 0 ? 'M' : 'L';
      path += std::to_string(point.x);
      path += ',';
      path += std::to_string(point.y);
    }
    path += " Z";
  }
  return path;
}

std::string ClassicCss(const SheetsPresent& present, const VisColors& colors, const Regions& regions) {
  std::string css =
      "/* The classic windows of this skin. Put a sprite on an element with two classes: its place,\n"
      "   .skin_at_<element>, and its picture, .skin_<sprite>. Thumbs move by translate() along\n"
      "   --skin-travel pixels. Sprites come first, so that a placement's size wins. Every rule applies\n"
      "   inside the element that holds the <link> to this file, so that skins can share a page. */\n"
      "@scope {\n";
  AppendSprites(css, present);
  AppendWindow(css, "main", kWindowHeight, regions.normal);
  AppendWindow(css, "main_shaded", kShadedHeight, regions.window_shade);
  AppendWindow(css, "equalizer", kWindowHeight, regions.equalizer);
  AppendWindow(css, "equalizer_shaded", kShadedHeight, regions.equalizer_ws);
  AppendPlacements(css, present);
  AppendColors(css, colors);
  return css + "}\n";
}

}  // namespace skinslice::classic
