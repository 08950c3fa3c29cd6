// What converting a skin's classic windows found and wrote: the batch turns it into the report's
// warnings and files and into skin.json. The classic layer knows nothing of the batch, so its
// warnings travel here rather than through an observer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classic/genex_colors.h"
#include "classic/region_file.h"
#include "classic/vis_colors.h"
#include "text/playlist_text.h"

namespace skinslice::classic {

// A sheet that read: its stem ("main"), the name as stored in the skin, and its decoded size.
struct SheetInfo {
  std::string stem;
  std::string real_name;
  int32_t width = 0;
  int32_t height = 0;
};

// code: "classic-file-unreadable" or "sheet-smaller-than-layout"; file: the name as stored.
struct ClassicWarning {
  std::string code;
  std::string file;
  std::string message;
};

// A cursor that read: its stem ("normal"), written as cursors/<stem>.png, and its hotspot.
struct CursorInfo {
  std::string stem;
  int32_t width = 0;
  int32_t height = 0;
  int32_t hotspot_x = 0;
  int32_t hotspot_y = 0;
};

struct ClassicSummary {
  std::vector<std::pair<std::string, std::string>> inputs_found;  // input name -> real name, kClassicInputNames order
  std::vector<SheetInfo> sheets;                                  // sheets that read, kClassicSheetNames order
  std::vector<CursorInfo> cursors;                                // cursors that read, kClassicCursorNames order
  VisColors vis_colors = kDefaultVisColors;
  PlaylistText playlist_text;  // pledit.txt's values, as web/pledit.css carries them
  Regions regions;
  std::optional<std::array<std::optional<Rgb>, kGenexColorCount>> genex_colors;  // when genex.bmp reads
  std::vector<ClassicWarning> warnings;
  std::vector<std::string> written;  // plain file names written to classic/, in order
  bool has_main_window = false;      // main.bmp read (the gallery card shows window-main.png)
};

}  // namespace skinslice::classic
