// The two windows drawn from the sheets without a browser: the screenshot a collection keeper
// wants for every skin.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "classic/sprite_table.h"
#include "classic/window_layout.h"
#include "platform/bitmap.h"

namespace skinslice::classic {

// The sheets that read, by Sheet number; nullptr for a missing one.
using SheetBitmaps = std::array<const TBitmap*, kSheetCount>;

SheetsPresent PresentSheets(const SheetBitmaps& sheets);

// A 275 x 116 window: black, then every step in order, each sprite clipped to its element's box.
// A sprite's part outside its sheet, or a sprite whose sheet is missing, draws nothing.
// title is spelt in the song-title cells (see TextCells).
TBitmap ComposeWindow(const std::vector<WindowStep>& steps, const SheetBitmaps& sheets, std::string_view title);

// The y (0..18, from the graph's top) of each of the 109 columns of the equalizer's response
// curve for the ten band values (0..100): a natural cubic spline through the bands at every
// 12th column, rounded half up and clamped.
std::array<int32_t, 109> ResponseCurve(const std::array<int32_t, kEqualizerBands>& values);

}  // namespace skinslice::classic
