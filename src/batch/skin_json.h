// classic/skin.json: what a skin's classic windows are made of, for programs that catalogue
// collections: the input files found, each sheet's size, the visualizer colours, the window
// shapes, the genex colours and the playlist's colours and font.
#pragma once

#include <optional>
#include <string>

#include "batch/input_digest.h"

#include "classic/classic_summary.h"

namespace skinslice::batch {

// One JSON object on one line, then a line feed. Keys in this order: "md5" and "sha256" (the
// skin input's, or null when it has none), "inputs" (name, file),
// "sheets" (file, png, width, height), "vis_colors" (24 "#RRGGBB"), "regions" ("normal",
// "window_shade", "equalizer", "equalizer_ws": lists of polygons, each a list of [x, y]),
// "genex_colors" (name -> "#RRGGBB", or null for a pixel outside the sheet; null without
// genex.bmp), "playlist_text" (pledit.txt's "normal", "current", "normalbg", "selectedbg" and
// "font" as classic.css's --skin-pl-* properties carry them, null for one it leaves out). Names
// as stored in the skin, and those values, may be any bytes: invalid UTF-8 becomes U+FFFD.
std::string SkinJson(const classic::ClassicSummary& summary, const std::optional<Digests>& digests = std::nullopt);

}  // namespace skinslice::batch
