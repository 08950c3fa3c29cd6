// The 22 colours of genex.bmp: single pixels in its top row that other windows take their list,
// button and scrollbar colours from.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "classic/vis_colors.h"
#include "platform/bitmap.h"

namespace skinslice::classic {

inline constexpr size_t kGenexColorCount = 22;

// Their names, in the order of their pixels.
inline constexpr std::array<std::string_view, kGenexColorCount> kGenexColorNames = {
    "item_background",
    "item_text",
    "window_background",
    "button_text",
    "window_text",
    "divider",
    "playlist_selection",
    "list_header_background",
    "list_header_text",
    "list_header_frame_top_left",
    "list_header_frame_bottom_right",
    "list_header_frame_pressed",
    "list_header_dead_area",
    "scrollbar_1",
    "scrollbar_2",
    "scrollbar_1_pressed",
    "scrollbar_2_pressed",
    "scrollbar_dead_area",
    "list_text_highlighted",
    "list_background_highlighted",
    "list_text_selected",
    "list_background_selected",
};

// Colour i is the pixel (48 + 2i, 0), row 0 on top; the fourth byte is not part of it. A pixel
// outside the sheet (a narrow or empty sheet) gives no colour.
std::array<std::optional<Rgb>, kGenexColorCount> ReadGenexColors(const TBitmap& genex);

}  // namespace skinslice::classic
