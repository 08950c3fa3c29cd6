// classic.css: the sprites of the sheets present, the four window boxes with their region.txt
// shapes and the playlist's two, the placements of the window elements, the visualizer colours,
// the playlist's colours and font, and the cursors. Every URL is relative, so the folder works
// wherever it is copied.
#pragma once

#include <string>
#include <vector>

#include "classic/classic_summary.h"
#include "classic/region_file.h"
#include "classic/sprite_table.h"
#include "classic/vis_colors.h"
#include "text/playlist_text.h"

namespace skinslice::classic {

// cursors: those that read, each given to its window areas (an area without a file of its own
// shows the one of the area that encloses it). playlist: pledit.txt's values, each a custom
// property --skin-pl-<key> when not empty.
std::string ClassicCss(const SheetsPresent& present, const VisColors& colors, const Regions& regions,
                       const std::vector<CursorInfo>& cursors = {}, const PlaylistText& playlist = {});

// The CSS path of polygons (window pixels): "M x,y L x,y ... Z" per polygon, each written with a
// positive orientation, so that the nonzero fill rule gives their union.
std::string ClipPath(const std::vector<Polygon>& polygons);

}  // namespace skinslice::classic
