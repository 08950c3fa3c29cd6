#include "classic/sprite_table.h"

#include <algorithm>
#include <unordered_map>

namespace skinslice::classic {
namespace {

// One row of the layout. A series of count sprites gets "_0", "_1"... after the name; sprite k
// lies at x + dx * (k % columns), y + dy * (k / columns).
struct SpriteRow {
  std::string_view name;
  Sheet sheet;
  int32_t x, y, w, h;
  int32_t count = 1;
  int32_t columns = 1;
  int32_t dx = 0, dy = 0;
  // balance.bmp missing: the volume pieces, the track strip from x = 0 instead of 9.
  bool from_volume = false;
  int32_t volume_x = 0;
};

using S = Sheet;

constexpr SpriteRow kRows[] = {
    {"main_bg", S::kMain, 0, 0, 275, 116},

    // Active is the upper strip of each pair.
    {"titlebar_active", S::kTitlebar, 27, 0, 275, 14},
    {"titlebar_inactive", S::kTitlebar, 27, 15, 275, 14},
    {"titlebar_shaded_active", S::kTitlebar, 27, 29, 275, 14},
    {"titlebar_shaded_inactive", S::kTitlebar, 27, 42, 275, 14},
    {"titlebar_alt_active", S::kTitlebar, 27, 57, 275, 14},
    {"titlebar_alt_inactive", S::kTitlebar, 27, 72, 275, 14},
    {"titlebar_menu", S::kTitlebar, 0, 0, 9, 9},
    {"titlebar_menu_pressed", S::kTitlebar, 0, 9, 9, 9},
    {"titlebar_min", S::kTitlebar, 9, 0, 9, 9},
    {"titlebar_min_pressed", S::kTitlebar, 9, 9, 9, 9},
    {"titlebar_close", S::kTitlebar, 18, 0, 9, 9},
    {"titlebar_close_pressed", S::kTitlebar, 18, 9, 9, 9},
    {"titlebar_shade", S::kTitlebar, 0, 18, 9, 9},
    {"titlebar_shade_pressed", S::kTitlebar, 9, 18, 9, 9},
    {"titlebar_unshade", S::kTitlebar, 0, 27, 9, 9},
    {"titlebar_unshade_pressed", S::kTitlebar, 9, 27, 9, 9},
    {"titlebar_shaded_pos_bg", S::kTitlebar, 0, 36, 17, 7},
    {"titlebar_shaded_pos_thumb_left", S::kTitlebar, 17, 36, 3, 7},
    {"titlebar_shaded_pos_thumb_mid", S::kTitlebar, 20, 36, 3, 7},
    {"titlebar_shaded_pos_thumb_right", S::kTitlebar, 23, 36, 3, 7},
    {"titlebar_clutter", S::kTitlebar, 304, 0, 8, 43},
    {"titlebar_clutter_disabled", S::kTitlebar, 312, 0, 8, 43},
    // Button i in column 304 + 8i, 44 rows below its place in the bar.
    {"titlebar_clutter_o_pressed", S::kTitlebar, 304, 47, 8, 8},
    {"titlebar_clutter_a_pressed", S::kTitlebar, 312, 55, 8, 7},
    {"titlebar_clutter_i_pressed", S::kTitlebar, 320, 62, 8, 7},
    {"titlebar_clutter_d_pressed", S::kTitlebar, 328, 69, 8, 8},
    {"titlebar_clutter_v_pressed", S::kTitlebar, 336, 77, 8, 7},

    // Transport buttons in 23-px columns; next is cut 23 wide but pressed 22, eject is narrower.
    {"cbuttons_prev", S::kCbuttons, 0, 0, 23, 18},
    {"cbuttons_prev_pressed", S::kCbuttons, 0, 18, 23, 18},
    {"cbuttons_play", S::kCbuttons, 23, 0, 23, 18},
    {"cbuttons_play_pressed", S::kCbuttons, 23, 18, 23, 18},
    {"cbuttons_pause", S::kCbuttons, 46, 0, 23, 18},
    {"cbuttons_pause_pressed", S::kCbuttons, 46, 18, 23, 18},
    {"cbuttons_stop", S::kCbuttons, 69, 0, 23, 18},
    {"cbuttons_stop_pressed", S::kCbuttons, 69, 18, 23, 18},
    {"cbuttons_next", S::kCbuttons, 92, 0, 23, 18},
    {"cbuttons_next_pressed", S::kCbuttons, 92, 18, 22, 18},
    {"cbuttons_eject", S::kCbuttons, 114, 0, 22, 16},
    {"cbuttons_eject_pressed", S::kCbuttons, 114, 16, 22, 16},

    {"shufrep_repeat", S::kShufrep, 0, 0, 28, 15},
    {"shufrep_repeat_pressed", S::kShufrep, 0, 15, 28, 15},
    {"shufrep_repeat_on", S::kShufrep, 0, 30, 28, 15},
    {"shufrep_repeat_on_pressed", S::kShufrep, 0, 45, 28, 15},
    {"shufrep_shuffle", S::kShufrep, 28, 0, 47, 15},
    {"shufrep_shuffle_pressed", S::kShufrep, 28, 15, 47, 15},
    {"shufrep_shuffle_on", S::kShufrep, 28, 30, 47, 15},
    {"shufrep_shuffle_on_pressed", S::kShufrep, 28, 45, 47, 15},
    {"shufrep_eq", S::kShufrep, 0, 61, 23, 12},
    {"shufrep_eq_on", S::kShufrep, 0, 73, 23, 12},
    {"shufrep_eq_pressed", S::kShufrep, 46, 61, 23, 12},
    {"shufrep_eq_on_pressed", S::kShufrep, 46, 73, 23, 12},
    {"shufrep_pl", S::kShufrep, 23, 61, 23, 12},
    {"shufrep_pl_on", S::kShufrep, 23, 73, 23, 12},
    {"shufrep_pl_pressed", S::kShufrep, 69, 61, 23, 12},
    {"shufrep_pl_on_pressed", S::kShufrep, 69, 73, 23, 12},

    {"posbar_bg", S::kPosbar, 0, 0, 248, 10},
    {"posbar_thumb", S::kPosbar, 248, 0, 29, 10},
    {"posbar_thumb_pressed", S::kPosbar, 278, 0, 29, 10},

    // 28 frames of 13 rows on a 15-row pitch.
    {"volume_bg", S::kVolume, 0, 0, 68, 13, 28, 1, 0, 15},
    {"volume_thumb", S::kVolume, 15, 422, 14, 11},
    {"volume_thumb_pressed", S::kVolume, 0, 422, 14, 11},

    {"balance_bg", S::kBalance, 9, 0, 38, 13, 28, 1, 0, 15, true, 0},
    {"balance_thumb", S::kBalance, 15, 422, 14, 11, 1, 1, 0, 0, true, 15},
    {"balance_thumb_pressed", S::kBalance, 0, 422, 14, 11, 1, 1, 0, 0, true, 0},

    // Stereo on the left of the sheet, lit lamps on top.
    {"monoster_stereo_on", S::kMonoster, 0, 0, 29, 12},
    {"monoster_stereo_off", S::kMonoster, 0, 12, 29, 12},
    {"monoster_mono_on", S::kMonoster, 29, 0, 27, 12},
    {"monoster_mono_off", S::kMonoster, 29, 12, 27, 12},

    {"playpaus_play", S::kPlaypaus, 0, 0, 9, 9},
    {"playpaus_pause", S::kPlaypaus, 9, 0, 9, 9},
    {"playpaus_stop", S::kPlaypaus, 18, 0, 9, 9},
    // Only three columns of the work markers ever show; wider would run past the usual sheet.
    {"playpaus_work_off", S::kPlaypaus, 36, 0, 3, 9},
    {"playpaus_work_on", S::kPlaypaus, 39, 0, 3, 9},

    {"numbers", S::kNumbers, 0, 0, 9, 13, 10, 10, 9, 0},
    // No minus cell of its own: bars from inside the cells of 1 and 2.
    {"numbers_nominus", S::kNumbers, 9, 6, 5, 1},
    {"numbers_minus", S::kNumbers, 20, 6, 5, 1},

    {"nums_ex", S::kNumsEx, 0, 0, 9, 13, 10, 10, 9, 0},
    {"nums_ex_blank", S::kNumsEx, 90, 0, 9, 13},
    {"nums_ex_minus", S::kNumsEx, 99, 0, 9, 13},

    {"eqmain_bg", S::kEqmain, 0, 0, 275, 116},
    {"eqmain_close", S::kEqmain, 0, 116, 9, 9},
    {"eqmain_close_pressed", S::kEqmain, 0, 125, 9, 9},
    {"eqmain_on_off", S::kEqmain, 10, 119, 26, 12},
    {"eqmain_on_on", S::kEqmain, 69, 119, 26, 12},
    {"eqmain_on_off_pressed", S::kEqmain, 128, 119, 26, 12},
    {"eqmain_on_on_pressed", S::kEqmain, 187, 119, 26, 12},
    {"eqmain_auto_off", S::kEqmain, 36, 119, 32, 12},
    {"eqmain_auto_on", S::kEqmain, 95, 119, 32, 12},
    {"eqmain_auto_off_pressed", S::kEqmain, 154, 119, 32, 12},
    {"eqmain_auto_on_pressed", S::kEqmain, 213, 119, 32, 12},
    {"eqmain_title_active", S::kEqmain, 0, 134, 275, 14},
    {"eqmain_title_inactive", S::kEqmain, 0, 149, 275, 14},
    // A slice of the inactive title bar, for the collapse button pressed when eq_ex.bmp is absent.
    {"eqmain_shade_pressed_fallback", S::kEqmain, 254, 152, 9, 9},
    {"eqmain_thumb", S::kEqmain, 0, 164, 11, 11},
    {"eqmain_thumb_pressed", S::kEqmain, 0, 176, 11, 11},
    // Two rows of 14 frames, 14 x 63 on a 15 x 65 pitch.
    {"eqmain_slider_bg", S::kEqmain, 13, 164, 14, 63, 28, 14, 15, 65},
    {"eqmain_presets", S::kEqmain, 224, 164, 44, 12},
    {"eqmain_presets_pressed", S::kEqmain, 224, 176, 44, 12},
    {"eqmain_graph_bg", S::kEqmain, 0, 294, 113, 19},
    {"eqmain_graph_colors", S::kEqmain, 115, 294, 1, 19},
    {"eqmain_preamp_line", S::kEqmain, 0, 314, 113, 1},

    {"eq_ex_shaded_active", S::kEqEx, 0, 0, 275, 14},
    {"eq_ex_shaded_inactive", S::kEqEx, 0, 15, 275, 14},
    {"eq_ex_vol_thumb_left", S::kEqEx, 1, 30, 3, 7},
    {"eq_ex_vol_thumb_mid", S::kEqEx, 4, 30, 3, 7},
    {"eq_ex_vol_thumb_right", S::kEqEx, 7, 30, 3, 7},
    {"eq_ex_bal_thumb_left", S::kEqEx, 11, 30, 3, 7},
    {"eq_ex_bal_thumb_mid", S::kEqEx, 14, 30, 3, 7},
    {"eq_ex_bal_thumb_right", S::kEqEx, 17, 30, 3, 7},
    {"eq_ex_shade_pressed", S::kEqEx, 1, 38, 9, 9},
    {"eq_ex_unshade_pressed", S::kEqEx, 1, 47, 9, 9},
    {"eq_ex_close", S::kEqEx, 11, 38, 9, 9},
    {"eq_ex_close_pressed", S::kEqEx, 11, 47, 9, 9},

    // The playlist's frame, tiled by the page at any size; active is the upper strip.
    {"pledit_tal", S::kPledit, 0, 0, 25, 20},
    {"pledit_tac", S::kPledit, 26, 0, 100, 20},
    {"pledit_taf", S::kPledit, 127, 0, 25, 20},
    {"pledit_tar", S::kPledit, 153, 0, 25, 20},
    {"pledit_til", S::kPledit, 0, 21, 25, 20},
    {"pledit_tic", S::kPledit, 26, 21, 100, 20},
    {"pledit_tif", S::kPledit, 127, 21, 25, 20},
    {"pledit_tir", S::kPledit, 153, 21, 25, 20},
    {"pledit_ml", S::kPledit, 0, 42, 12, 29},
    {"pledit_mr", S::kPledit, 31, 42, 20, 29},
    {"pledit_bl", S::kPledit, 0, 72, 125, 38},
    {"pledit_br", S::kPledit, 126, 72, 150, 38},
    {"pledit_bf", S::kPledit, 179, 0, 25, 38},
    {"pledit_bx", S::kPledit, 205, 0, 75, 38},
    // Buttons have no sprite at rest: they are art of the corners and the strip's right end.
    {"pledit_close_pressed", S::kPledit, 52, 42, 9, 9},
    {"pledit_collapse_pressed", S::kPledit, 62, 42, 9, 9},
    {"pledit_scroll_thumb", S::kPledit, 52, 53, 8, 18},
    {"pledit_scroll_thumb_pressed", S::kPledit, 61, 53, 8, 18},
    {"pledit_shade_left", S::kPledit, 72, 42, 25, 14},
    {"pledit_shade_fill", S::kPledit, 72, 57, 25, 14},
    {"pledit_shade_right_active", S::kPledit, 99, 42, 50, 14},
    {"pledit_shade_right_inactive", S::kPledit, 99, 57, 50, 14},
    {"pledit_expand_pressed", S::kPledit, 150, 42, 9, 9},
};

// A menu of the playlist's bottom bar: its items from the sheet's top row down (y 111 + 19k),
// 22 x 18 each, normal in the column at x, selected 23 px to its right; the bar beside them is
// 3 wide and as tall as the items shown (18 each).
struct PlaylistMenu {
  std::string_view name;
  int32_t x;
  int32_t bar_x;
  std::array<std::string_view, 4> items;  // "" past the last
};

constexpr PlaylistMenu kPlaylistMenus[] = {
    {"add", 0, 48, {"url", "dir", "file", ""}},
    // Shown with misc on top, but held in the sheet's bottom row.
    {"rem", 54, 100, {"all", "crop", "sel", "misc"}},
    {"sel", 104, 150, {"inv", "zero", "all", ""}},
    {"misc", 154, 200, {"sort", "info", "opts", ""}},
    {"list", 204, 250, {"new", "save", "load", ""}},
};
constexpr int32_t kMenuTop = 111;
constexpr int32_t kMenuItemWidth = 22;
constexpr int32_t kMenuItemHeight = 18;
constexpr int32_t kMenuRowPitch = 19;
constexpr int32_t kMenuSelectedOffset = 23;
constexpr int32_t kMenuBarWidth = 3;

void AddPlaylistMenus(std::vector<Sprite>& sprites) {
  for (const PlaylistMenu& menu : kPlaylistMenus) {
    const std::string prefix = "pledit_" + std::string(menu.name) + "_";
    int32_t count = 0;
    for (const std::string_view item : menu.items) {
      if (item.empty()) break;
      const int32_t y = kMenuTop + kMenuRowPitch * count++;
      sprites.push_back(Sprite{prefix + std::string(item), Sheet::kPledit,
                               Rect{menu.x, y, kMenuItemWidth, kMenuItemHeight}, std::nullopt, {}});
      sprites.push_back(Sprite{prefix + std::string(item) + "_selected", Sheet::kPledit,
                               Rect{menu.x + kMenuSelectedOffset, y, kMenuItemWidth, kMenuItemHeight}, std::nullopt, {}});
    }
    sprites.push_back(Sprite{prefix + "bar", Sheet::kPledit, Rect{menu.bar_x, kMenuTop, kMenuBarWidth, kMenuItemHeight * count},
                             std::nullopt, {}});
  }
}

std::vector<Sprite> ExpandRows() {
  std::vector<Sprite> sprites;
  const auto add = [&](const SpriteRow& row, std::string name, int32_t k) {
    const int32_t x = row.x + row.dx * (k % row.columns);
    const int32_t y = row.y + row.dy * (k / row.columns);
    Sprite sprite{std::move(name), row.sheet, Rect{x, y, row.w, row.h}, std::nullopt, {}};
    if (row.from_volume) {
      sprite.fallback_sheet = Sheet::kVolume;
      sprite.fallback_rect = Rect{row.volume_x + row.dx * (k % row.columns), y, row.w, row.h};
    }
    sprites.push_back(std::move(sprite));
  };
  for (const SpriteRow& row : kRows) {
    if (row.count == 1) {
      add(row, std::string(row.name), 0);
    } else {
      for (int32_t k = 0; k < row.count; ++k) add(row, std::string(row.name) + "_" + std::to_string(k), k);
    }
    // The text cells come after the numbers, in the order of the sheets.
    if (row.name == "nums_ex_minus") {
      for (const TextCell& cell : kTextCells) {
        sprites.push_back(Sprite{"text_" + std::string(cell.name), Sheet::kText,
                                 Rect{kTextCellWidth * cell.column, kTextCellHeight * cell.row, kTextCellWidth,
                                      kTextCellHeight},
                                 std::nullopt, {}});
      }
    }
  }
  AddPlaylistMenus(sprites);
  return sprites;
}

}  // namespace

// Row 0: letters, '"', '@', space; row 1: digits and punctuation; row 2: the three letters of
// their own and two signs. Columns 28-29 of row 0 and 5-30 of row 2 hold no character.
const std::array<TextCell, 65> kTextCells = {{
    {"a", 0, 0},          {"b", 1, 0},          {"c", 2, 0},           {"d", 3, 0},         {"e", 4, 0},
    {"f", 5, 0},          {"g", 6, 0},          {"h", 7, 0},           {"i", 8, 0},         {"j", 9, 0},
    {"k", 10, 0},         {"l", 11, 0},         {"m", 12, 0},          {"n", 13, 0},        {"o", 14, 0},
    {"p", 15, 0},         {"q", 16, 0},         {"r", 17, 0},          {"s", 18, 0},        {"t", 19, 0},
    {"u", 20, 0},         {"v", 21, 0},         {"w", 22, 0},          {"x", 23, 0},        {"y", 24, 0},
    {"z", 25, 0},         {"dquote", 26, 0},    {"at", 27, 0},         {"space", 30, 0},    {"0", 0, 1},
    {"1", 1, 1},          {"2", 2, 1},          {"3", 3, 1},           {"4", 4, 1},         {"5", 5, 1},
    {"6", 6, 1},          {"7", 7, 1},          {"8", 8, 1},           {"9", 9, 1},         {"ellipsis", 10, 1},
    {"period", 11, 1},    {"colon", 12, 1},     {"lparen", 13, 1},     {"rparen", 14, 1},   {"minus", 15, 1},
    {"apos", 16, 1},      {"bang", 17, 1},      {"underscore", 18, 1}, {"plus", 19, 1},     {"backslash", 20, 1},
    {"slash", 21, 1},     {"lbracket", 22, 1},  {"rbracket", 23, 1},   {"caret", 24, 1},    {"amp", 25, 1},
    {"percent", 26, 1},   {"comma", 27, 1},     {"equals", 28, 1},     {"dollar", 29, 1},   {"hash", 30, 1},
    {"a_ring", 0, 2},     {"o_uml", 1, 2},      {"a_uml", 2, 2},       {"question", 3, 2},  {"star", 4, 2},
}};

const std::vector<Sprite>& Sprites() {
  static const std::vector<Sprite> sprites = ExpandRows();
  return sprites;
}

const Sprite* FindSprite(std::string_view name) {
  static const std::unordered_map<std::string_view, const Sprite*> by_name = [] {
    std::unordered_map<std::string_view, const Sprite*> map;
    for (const Sprite& sprite : Sprites()) map.emplace(sprite.name, &sprite);
    return map;
  }();
  const auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : found->second;
}

Rect LayoutBounds(Sheet sheet) {
  // Computed once for all sheets: every sheet read and every window picture asks.
  static const std::array<Rect, kSheetCount> all_bounds = [] {
    std::array<Rect, kSheetCount> bounds{};
    const auto include = [&](Sheet of, const Rect& r) {
      Rect& b = bounds[static_cast<size_t>(of)];
      b.w = std::max(b.w, r.x + r.w);
      b.h = std::max(b.h, r.y + r.h);
    };
    for (const Sprite& sprite : Sprites()) {
      include(sprite.sheet, sprite.rect);
      if (sprite.fallback_sheet) include(*sprite.fallback_sheet, sprite.fallback_rect);
    }
    return bounds;
  }();
  return all_bounds[static_cast<size_t>(sheet)];
}

std::optional<SpriteSource> SourceOf(const Sprite& sprite, const SheetsPresent& present) {
  if (present[static_cast<size_t>(sprite.sheet)]) return SpriteSource{sprite.sheet, sprite.rect};
  if (sprite.fallback_sheet && present[static_cast<size_t>(*sprite.fallback_sheet)]) {
    return SpriteSource{*sprite.fallback_sheet, sprite.fallback_rect};
  }
  return std::nullopt;
}

}  // namespace skinslice::classic
