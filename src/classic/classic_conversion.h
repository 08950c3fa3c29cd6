// Converting a skin's classic windows: its sheets as PNG files, classic.css and the two window
// pictures, into the classic/ folder beside web/.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "classic/classic_summary.h"

namespace skinslice {
class OutputFolder;
class SkinSource;
}  // namespace skinslice

namespace skinslice::classic {

// Files of classic/ besides the sheets' PNG files.
inline constexpr const char* kClassicDirectory = "classic";
inline constexpr const char* kClassicCssName = "classic.css";
inline constexpr const char* kMainWindowName = "window-main.png";
inline constexpr const char* kEqualizerWindowName = "window-equalizer.png";
// The shapes region.txt gives the windows, as clip paths along pixel edges; written only when it
// cuts a window.
inline constexpr const char* kShapesCssName = "shapes.css";
inline constexpr const char* kCursorDirectory = "cursors";

// Reads every classic input of source, writes classic/ into output. An unreadable input is left
// out with a warning; a failure to write raises (the batch fails the skin as for web/). title is
// spelt in the main window's song title (UTF-8). A window picture is written when a sheet it
// draws from in its default state has read, transparent outside the shape of its section of
// region.txt ([Normal], [Equalizer]) when that section has polygons. writing, when given, hears
// each file name before the file is written: the one an error that comes next is about.
// cursor_folder, when given, makes (or opens) classic/cursors/, asked once when the first cursor
// has read; without it no cursor is read.
ClassicSummary ConvertClassic(const SkinSource& source, const OutputFolder& output, std::string_view title,
                              const std::function<void(const std::string&)>& writing = {},
                              const std::function<OutputFolder()>& cursor_folder = {});

}  // namespace skinslice::classic
