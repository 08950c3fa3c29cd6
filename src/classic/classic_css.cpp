#include "classic/classic_css.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <string_view>

#include "classic/window_layout.h"

namespace skinslice::classic {
namespace {

constexpr std::string_view kPlaylistBackground = "var(--skin-pl-normalbg, #000)";

// Rules are appended piece by piece, without temporary strings: the stylesheet has a few hundred
// rules and is composed for every skin.
void AppendNumber(std::string& css, int64_t value) {
  char digits[24];
  const char* end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  css.append(digits, static_cast<size_t>(end - digits));
}

// A length: "0", else with its unit.
void AppendPx(std::string& css, int32_t value) {
  if (value == 0) {
    css += '0';
    return;
  }
  AppendNumber(css, value);
  css += "px";
}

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
    css += ".skin_";
    css += sprite.name;
    css += " { background: url(\"";
    css += SheetStemOf(source->sheet);
    css += ".png\") ";
    AppendPx(css, -source->rect.x);
    css += ' ';
    AppendPx(css, -source->rect.y);
    css += " no-repeat; width: ";
    AppendPx(css, source->rect.w);
    css += "; height: ";
    AppendPx(css, source->rect.h);
    css += "; }\n";
  }
}

void AppendWindow(std::string& css, std::string_view name, int32_t height, const std::vector<Polygon>& shape,
                  std::string_view background = "#000") {
  css += ".skin_window_";
  css += name;
  css += " { position: relative; overflow: hidden; background: ";
  css += background;
  css += "; width: ";
  AppendPx(css, kWindowWidth);
  css += "; height: ";
  AppendPx(css, height);
  css += ';';
  if (!shape.empty()) {
    css += " clip-path: path(\"";
    css += ClipPath(shape);
    css += "\");";
  }
  css += " }\n";
}

void AppendPlacements(std::string& css, const SheetsPresent& present) {
  for (const Placement& placement : Placements(present[static_cast<size_t>(Sheet::kNumsEx)])) {
    css += ".skin_at_";
    css += placement.element;
    css += " { position: absolute; left: ";
    AppendPx(css, placement.box.x);
    css += "; top: ";
    AppendPx(css, placement.box.y);
    css += "; width: ";
    AppendPx(css, placement.box.w);
    css += "; height: ";
    AppendPx(css, placement.box.h);
    css += ';';
    if (placement.element == "main_title_text") css += " overflow: hidden;";
    if (placement.travel != 0) {
      css += " --skin-travel: ";
      AppendNumber(css, placement.travel);
      css += ';';
    }
    css += " }\n";
  }
}

void AppendProperty(std::string& css, std::string_view name, const std::string& value) {
  if (value.empty()) return;  // left out, as pledit.css leaves out its declaration
  css += "  --skin-pl-";
  css += name;
  css += ": ";
  css += value;
  css += ";\n";
}

void AppendColors(std::string& css, const VisColors& colors, const PlaylistText& playlist) {
  css += ":scope {\n";
  for (size_t i = 0; i < colors.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colors[i].r, colors[i].g, colors[i].b);
    css += "  --skin-vis-";
    AppendNumber(css, static_cast<int64_t>(i));
    css += ": ";
    css += hex;
    css += ";\n";
  }
  AppendProperty(css, "normal", playlist.normal);
  AppendProperty(css, "current", playlist.current);
  AppendProperty(css, "normalbg", playlist.normal_bg);
  AppendProperty(css, "selectedbg", playlist.selected_bg);
  AppendProperty(css, "font", playlist.font);
  css += "}\n";
}

// A window area and its cursor files, the first present wins; when none is, the area shows the
// cursor of the area around it. Selectors name the elements that cover the area.
struct CursorArea {
  std::vector<std::string> selectors;
  std::vector<std::string_view> files;
};

std::vector<CursorArea> MakeCursorAreas() {
  const auto at = [](std::initializer_list<std::string_view> elements) {
    std::vector<std::string> out;
    for (const std::string_view element : elements) out.push_back(".skin_at_" + std::string(element));
    return out;
  };
  std::vector<std::string> sliders = at({"equalizer_preamp", "equalizer_preamp_thumb"});
  for (int32_t i = 0; i < kEqualizerBands; ++i) {
    sliders.push_back(".skin_at_equalizer_band_" + std::to_string(i));
    sliders.push_back(".skin_at_equalizer_band_" + std::to_string(i) + "_thumb");
  }
  return {
      {{".skin_window_main", ".skin_window_main_shaded"}, {"normal"}},
      {at({"main_title"}), {"titlebar"}},
      {at({"main_menu"}), {"mainmenu", "titlebar"}},
      {at({"main_minimize"}), {"min", "titlebar"}},
      {at({"main_shade"}), {"winbut", "titlebar"}},
      {at({"main_close"}), {"close", "titlebar"}},
      {at({"main_title_text"}), {"songname"}},
      {at({"main_volume", "main_volume_thumb", "main_balance", "main_balance_thumb"}), {"volbal"}},
      {at({"main_seek", "main_seek_thumb"}), {"posbar"}},
      // Collapsed: the strip and the mini time on it; without wsnormal.cur, the window's normal.cur.
      {at({"main_shaded_strip", "main_shaded_time_0", "main_shaded_time_1", "main_shaded_time_2", "main_shaded_time_3",
           "main_shaded_time_4"}),
       {"wsnormal"}},
      {at({"main_shaded_menu"}), {"mmenu", "mainmenu", "wsnormal"}},
      {at({"main_shaded_minimize"}), {"min", "wsnormal"}},
      {at({"main_shaded_shade"}), {"winbut", "wsnormal"}},
      {at({"main_shaded_close"}), {"close", "wsnormal"}},
      {at({"main_shaded_seek", "main_shaded_seek_thumb"}), {"wsposbar", "posbar", "wsnormal"}},
      {{".skin_window_equalizer", ".skin_window_equalizer_shaded"}, {"eqnormal", "normal"}},
      // The collapse button has no file of its own; collapsed, the title covers the whole strip.
      {at({"equalizer_title", "equalizer_shade", "equalizer_shaded_strip", "equalizer_shaded_volume_thumb",
           "equalizer_shaded_balance_thumb", "equalizer_shaded_shade"}),
       {"eqtitle"}},
      {at({"equalizer_close", "equalizer_shaded_close"}), {"eqclose", "eqtitle"}},
      {sliders, {"eqslid"}},
      // The playlist: its module builds transparent elements over these areas.
      {{".skin_window_playlist", ".skin_window_playlist_shaded"}, {"pnormal", "normal"}},
      {at({"playlist_title"}), {"ptbar"}},
      {at({"playlist_collapse"}), {"pwinbut", "ptbar"}},
      {at({"playlist_close"}), {"pclose", "ptbar"}},
      {at({"playlist_resize"}), {"psize"}},
      {at({"playlist_scroll"}), {"pvscroll"}},
      {at({"playlist_shaded_strip"}), {"pwsnorm"}},
      {at({"playlist_shaded_size"}), {"pwssize", "pwsnorm"}},
      {at({"playlist_shaded_expand"}), {"pwinbut", "pwsnorm"}},
      {at({"playlist_shaded_close"}), {"pclose", "pwsnorm"}},
  };
}

// Made once: the areas are the same for every skin.
const std::vector<CursorArea>& CursorAreas() {
  static const std::vector<CursorArea> areas = MakeCursorAreas();
  return areas;
}

void AppendCursors(std::string& css, const std::vector<CursorInfo>& cursors) {
  for (const CursorArea& area : CursorAreas()) {
    const CursorInfo* chosen = nullptr;
    for (const std::string_view file : area.files) {
      for (const CursorInfo& cursor : cursors) {
        if (!chosen && cursor.stem == file) chosen = &cursor;
      }
    }
    if (!chosen) continue;
    std::string selectors;
    for (const std::string& selector : area.selectors) selectors += (selectors.empty() ? "" : ", ") + selector;
    // A hotspot outside its image is taken to its nearest pixel.
    const int32_t x = std::clamp(chosen->hotspot_x, 0, std::max(0, chosen->width - 1));
    const int32_t y = std::clamp(chosen->hotspot_y, 0, std::max(0, chosen->height - 1));
    css += selectors + " { cursor: url(\"cursors/" + chosen->stem + ".png\") " + std::to_string(x) + " " +
           std::to_string(y) + ", auto; }\n";
  }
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
      AppendNumber(path, point.x);
      path += ',';
      AppendNumber(path, point.y);
    }
    path += " Z";
  }
  return path;
}

std::string ClassicCss(const SheetsPresent& present, const VisColors& colors, const Regions& regions,
                       const std::vector<CursorInfo>& cursors, const PlaylistText& playlist) {
  std::string css;
  // Room for the rules of every sprite and placement (about 46 KB with every sheet there), so that
  // appending rarely moves the text.
  css.reserve(56 * 1024);
  css +=
      "/* The classic windows of this skin. Put a sprite on an element with two classes: its place,\n"
      "   .skin_at_<element>, and its picture, .skin_<sprite>. Thumbs move by translate() along\n"
      "   --skin-travel pixels. Sprites come first, so that a placement's size wins. The playlist's\n"
      "   colours and font are --skin-pl-normal, -current, -normalbg, -selectedbg and -font, each\n"
      "   when pledit.txt gives it. Every rule applies inside the element that holds the <link> to\n"
      "   this file, so that skins can share a page. */\n"
      "@scope {\n";
  AppendSprites(css, present);
  AppendWindow(css, "main", kWindowHeight, regions.normal);
  AppendWindow(css, "main_shaded", kShadedHeight, regions.window_shade);
  AppendWindow(css, "equalizer", kWindowHeight, regions.equalizer);
  AppendWindow(css, "equalizer_shaded", kShadedHeight, regions.equalizer_ws);
  // The playlist at its smallest, and collapsed at that width; region.txt never shapes it, and
  // pledit.txt's background fills it under its sprites.
  AppendWindow(css, "playlist", kWindowHeight, {}, kPlaylistBackground);
  AppendWindow(css, "playlist_shaded", kShadedHeight, {}, kPlaylistBackground);
  AppendPlacements(css, present);
  AppendColors(css, colors, playlist);
  AppendCursors(css, cursors);
  css += "}\n";
  return css;
}

}  // namespace skinslice::classic
