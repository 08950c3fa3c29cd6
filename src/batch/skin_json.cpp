/*
 * Builds the text of skin.json by filling one ordered JSON tree from a classic conversion's
 * summary and the input's digests, then dumping it. Inputs, sheets, visualizer colours and genex
 * colours are built first as separate values and moved into the root object, whose keys are set in
 * output order. Absent things stay visible: a missing value is written as null and a list without
 * entries as an empty array, so the top-level keys are the same for every skin.
 */
#include "batch/skin_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "batch/web_text.h"

namespace skinslice::batch {
namespace {

using Json = nlohmann::ordered_json;

// Eight bytes hold "#", six hex digits and the terminating NUL. Red 255, green 128, blue 0 gives
// "#FF8000".
std::string HexColour(const classic::Rgb& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.r, colour.g, colour.b);
  return text;
}

// A value pledit.css leaves out is null.
Json OrNull(const std::string& value) { return value.empty() ? Json(nullptr) : Json(ValidUtf8(value)); }

// Keeps the order of polygons and of their points, since the order of the points is the outline.
// No polygons gives [], not null.
Json Polygons(const std::vector<classic::Polygon>& polygons) {
  Json list = Json::array();
  for (const classic::Polygon& polygon : polygons) {
    Json points = Json::array();
    for (const classic::Point& point : polygon) points.push_back(Json::array({point.x, point.y}));
    list.push_back(std::move(points));
  }
  return list;
}

}  // namespace

std::string SkinJson(const classic::ClassicSummary& summary, const std::optional<Digests>& digests) {
  Json inputs = Json::array();
  for (const auto& [name, file] : summary.inputs_found) {
    inputs.push_back(Json{{"name", ValidUtf8(name)}, {"file", ValidUtf8(file)}});
  }
  Json sheets = Json::array();
  for (const classic::SheetInfo& sheet : summary.sheets) {
    sheets.push_back(Json{{"file", ValidUtf8(sheet.real_name)},
                          {"png", ValidUtf8(sheet.stem) + ".png"},
                          {"width", sheet.width},
                          {"height", sheet.height}});
  }
  Json vis_colors = Json::array();
  for (const classic::Rgb& colour : summary.vis_colors) vis_colors.push_back(HexColour(colour));
  Json genex = nullptr;  // no genex.bmp
  if (summary.genex_colors) {
    genex = Json::object();
    // Names and colours are paired by index, so both arrays must keep the same order. A colour
    // without a value still gets its key, with null.
    for (size_t i = 0; i < classic::kGenexColorCount; ++i) {
      const std::optional<classic::Rgb>& colour = (*summary.genex_colors)[i];
      genex[std::string(classic::kGenexColorNames[i])] = colour ? Json(HexColour(*colour)) : Json(nullptr);
    }
  }

  // ordered_json keeps insertion order, so moving one of these assignments changes the order of
  // keys in the file.
  Json json = Json::object();
  json["md5"] = digests ? Json(digests->md5) : Json(nullptr);
  json["sha256"] = digests ? Json(digests->sha256) : Json(nullptr);
  json["inputs"] = std::move(inputs);
  json["sheets"] = std::move(sheets);
  json["vis_colors"] = std::move(vis_colors);
  json["regions"] = Json{{"normal", Polygons(summary.regions.normal)},
                         {"window_shade", Polygons(summary.regions.window_shade)},
                         {"equalizer", Polygons(summary.regions.equalizer)},
                         {"equalizer_ws", Polygons(summary.regions.equalizer_ws)}};
  json["genex_colors"] = std::move(genex);
  const PlaylistText& playlist = summary.playlist_text;
  json["playlist_text"] = Json{{"normal", OrNull(playlist.normal)},
                               {"current", OrNull(playlist.current)},
                               {"normalbg", OrNull(playlist.normal_bg)},
                               {"selectedbg", OrNull(playlist.selected_bg)},
                               {"font", OrNull(playlist.font)}};
  // An indent of -1 puts everything on one line; line feeds inside strings are escaped. The
  // replace handler keeps dump from throwing on invalid UTF-8 in strings that did not pass through
  // ValidUtf8.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace skinslice::batch
