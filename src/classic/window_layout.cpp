/*
 * Gives the elements of the main and equalizer windows their pixel boxes, turns slider values into
 * offsets and frame numbers, and lists the draw steps for both windows in their default state. A
 * compact row table is expanded into two placement vectors, one per digit sheet, built on first
 * use and then shared. The step lists refer to elements and sprites by name only; ComposeWindow
 * gets each box through FindPlacement, shifts it by the step's offset and paints in list order. A
 * name that matches no placement yields an empty box, so a misspelling draws nothing and raises no
 * error.
 */
#include "classic/window_layout.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace skinslice::classic {
namespace {

// One row of placements; a series of count elements is named prefix + k + suffix, element k at
// x + dx * k.
struct PlacementRow {
  std::string_view prefix;
  int32_t x, y, w, h;
  // Pixels the element can move from its box, 0 for a fixed one. The axis is not recorded here:
  // the volume thumb's 51 is applied as dx, the equalizer thumbs' 51 as dy.
  int32_t travel = 0;
  int32_t count = 1;
  int32_t dx = 0;
  std::string_view suffix = "";
};

// Holds the rows of both windows and of their shaded forms, each measured from its own window's
// top left corner. A slider thumb's box is its position at offset 0, and its travel has to agree
// with the factor in the matching offset function below, such as 219 in SeekThumbOffset.
constexpr PlacementRow kMainRows[] = {
    {"main_title", 0, 0, 275, 14},
    {"main_menu", 6, 3, 9, 9},
    {"main_minimize", 244, 3, 9, 9},
    {"main_shade", 254, 3, 9, 9},
    {"main_close", 264, 3, 9, 9},
    {"main_clutter", 10, 22, 8, 43},
    {"main_clutter_o", 10, 25, 8, 8},
    {"main_clutter_a", 10, 33, 8, 7},
    {"main_clutter_i", 10, 40, 8, 7},
    {"main_clutter_d", 10, 47, 8, 8},
    {"main_clutter_v", 10, 55, 8, 7},
    {"main_play_state", 26, 28, 9, 9},
    {"main_work", 24, 28, 3, 9},
    // main_time_minus comes from Placements(): its box depends on the digits' sheet.
    {"main_time_1", 48, 26, 9, 13},
    {"main_time_2", 60, 26, 9, 13},
    {"main_time_3", 78, 26, 9, 13},
    {"main_time_4", 90, 26, 9, 13},
    {"main_visualizer", 24, 43, 76, 16},
    // 31 cells of 5 px in a 154-px box: the last column is cut off.
    {"main_title_text", 111, 27, 154, 6},
    {"main_kbps", 111, 43, 15, 6},
    {"main_khz", 156, 43, 10, 6},
    {"main_mono", 212, 41, 27, 12},
    {"main_stereo", 239, 41, 29, 12},
    {"main_volume", 107, 57, 68, 13},
    {"main_volume_thumb", 107, 58, 14, 11, 51},
    {"main_balance", 177, 57, 38, 13},
    {"main_balance_thumb", 177, 58, 14, 11, 24},
    {"main_eq", 219, 58, 23, 12},
    {"main_pl", 242, 58, 23, 12},
    {"main_seek", 16, 72, 248, 10},
    {"main_seek_thumb", 16, 72, 29, 10, 219},
    {"main_prev", 16, 88, 23, 18},
    {"main_play", 39, 88, 23, 18},
    {"main_pause", 62, 88, 23, 18},
    {"main_stop", 85, 88, 23, 18},
    // The next button's sprite is 23 wide; one column less shows.
    {"main_next", 108, 88, 22, 18},
    {"main_eject", 136, 89, 22, 16},
    // Shuffle and repeat share the column at x 210; repeat is painted later.
    {"main_shuffle", 164, 89, 47, 15},
    {"main_repeat", 210, 89, 28, 15},

    {"main_shaded_strip", 0, 0, 275, 14},
    {"main_shaded_menu", 6, 3, 9, 9},
    {"main_shaded_minimize", 244, 3, 9, 9},
    {"main_shaded_shade", 254, 3, 9, 9},
    {"main_shaded_close", 264, 3, 9, 9},
    // Sign, minutes tens and units, seconds tens and units, in text.bmp cells.
    {"main_shaded_time_0", 128, 4, 5, 6},
    {"main_shaded_time_1", 134, 4, 5, 6},
    {"main_shaded_time_2", 139, 4, 5, 6},
    {"main_shaded_time_3", 147, 4, 5, 6},
    {"main_shaded_time_4", 152, 4, 5, 6},
    {"main_shaded_seek", 226, 4, 17, 7},
    {"main_shaded_seek_thumb", 226, 4, 3, 7, 14},

    {"equalizer_title", 0, 0, 275, 14},
    {"equalizer_shade", 254, 3, 9, 9},
    {"equalizer_close", 264, 3, 9, 9},
    {"equalizer_on", 14, 18, 26, 12},
    {"equalizer_auto", 40, 18, 32, 12},
    {"equalizer_graph", 86, 17, 113, 19},
    // Drawn at the top for value 100, lower as the value falls.
    {"equalizer_preamp_line", 86, 17, 113, 1, 18},
    // 109 one-pixel columns, 2 px into the graph.
    {"equalizer_curve", 88, 17, 109, 19},
    {"equalizer_presets", 217, 18, 44, 12},
    {"equalizer_preamp", 21, 38, 14, 63},
    // The thumb travels 51 px inside a 63-px track, one pixel right of its left edge.
    {"equalizer_preamp_thumb", 22, 38, 11, 11, 51},
    {"equalizer_band_", 78, 38, 14, 63, 0, kEqualizerBands, 18},
    {"equalizer_band_", 79, 38, 11, 11, 51, kEqualizerBands, 18, "_thumb"},

    {"equalizer_shaded_strip", 0, 0, 275, 14},
    {"equalizer_shaded_volume_thumb", 61, 4, 3, 7, 94},
    {"equalizer_shaded_balance_thumb", 164, 4, 3, 7, 40},
    {"equalizer_shaded_shade", 254, 3, 9, 9},
    {"equalizer_shaded_close", 264, 3, 9, 9},
};

// Round half up of numerator / denominator, both >= 0.
int32_t RoundedQuotient(int32_t numerator, int32_t denominator) { return (2 * numerator + denominator) / (2 * denominator); }

}  // namespace

namespace {

std::vector<Placement> MakePlacements(bool nums_ex_present) {
  std::vector<Placement> placements;
  for (const PlacementRow& row : kMainRows) {
    // A single row uses its prefix as the whole name and its suffix is not read. A series is
    // numbered from 0: the second equalizer_band_ row yields equalizer_band_0_thumb at x 79 up to
    // equalizer_band_9_thumb at x 79 + 18 * 9 = 241.
    if (row.count == 1) {
      placements.push_back(Placement{std::string(row.prefix), Rect{row.x, row.y, row.w, row.h}, row.travel});
    } else {
      for (int32_t k = 0; k < row.count; ++k) {
        placements.push_back(Placement{std::string(row.prefix) + std::to_string(k) + std::string(row.suffix),
                                       Rect{row.x + row.dx * k, row.y, row.w, row.h}, row.travel});
      }
    }
    // Both variants insert this element at the same position, so the two tables differ only in its
    // box. FindPlacement's shared index depends on that.
    if (row.prefix == "main_work") {
      // numbers.bmp's minus is a 5 x 1 bar; nums_ex.bmp has a whole cell for it.
      placements.push_back(Placement{"main_time_minus", nums_ex_present ? Rect{38, 26, 9, 13} : Rect{38, 32, 5, 1}, 0});
    }
  }
  return placements;
}

}  // namespace

// Made once: every window picture and every stylesheet reads them.
const std::vector<Placement>& Placements(bool nums_ex_present) {
  // The first call builds both tables, whichever is asked for. Callers may keep the returned
  // reference, as WindowPainter does, because the vectors are never changed or moved afterwards.
  static const std::vector<Placement> with_numbers = MakePlacements(false);
  static const std::vector<Placement> with_nums_ex = MakePlacements(true);
  return nums_ex_present ? with_nums_ex : with_numbers;
}

const Placement* FindPlacement(const std::vector<Placement>& placements, std::string_view element) {
  // Both tables made once list the same elements in the same order, so one index made once
  // serves both: every step of every window picture asks.
  static const std::unordered_map<std::string_view, size_t> by_element = [] {
    // The keys are views into the strings of the static table, so they stay valid as long as that
    // table is left untouched. For a repeated name emplace keeps the first position, the same one
    // the linear search would find.
    std::unordered_map<std::string_view, size_t> index;
    const std::vector<Placement>& table = Placements(false);
    for (size_t i = 0; i < table.size(); ++i) index.emplace(table[i].element, i);
    return index;
  }();
  const auto indexed = by_element.find(element);
  // The index is only a hint, since a caller may pass a vector of its own: the size check guards
  // the access and the name check confirms the hit.
  if (indexed != by_element.end() && indexed->second < placements.size() &&
      placements[indexed->second].element == element) {
    return &placements[indexed->second];
  }
  // Reached for a differently ordered vector and for unknown names, which cost a full scan. The
  // result points into the caller's vector and is valid only until that vector changes.
  const auto found = std::find_if(placements.begin(), placements.end(),
                                  [&](const Placement& placement) { return placement.element == element; });
  return found == placements.end() ? nullptr : &*found;
}

// Expects 0 to 100, as nothing clamps here and the rounding needs a numerator of at least 0.
// Volume 50 gives 25.5, rounded up to 26.
int32_t VolumeThumbOffset(int32_t volume) { return RoundedQuotient(51 * volume, 100); }
// Shifts -100 to 100 onto 0 to 200 first, so the centre, 0, lands at 12 of 24.
int32_t BalanceThumbOffset(int32_t balance) { return RoundedQuotient(24 * (balance + 100), 200); }
int32_t SeekThumbOffset(int32_t percent) { return RoundedQuotient(219 * percent, 100); }
// Inverted, because the thumb sits at the top for 100. It truncates, unlike the volume thumb:
// value 50 gives 25, not 26.
int32_t EqualizerThumbOffset(int32_t value) { return 51 * (100 - value) / 100; }
int32_t PreampLineOffset(int32_t value) { return RoundedQuotient(18 * (100 - value), 100); }
// Rounds to 0 to 28, then steps down by one to reach frames 0 to 27. The max keeps volume 0 from
// giving -1, so volumes 0 to 5 all show frame 0 and 6 is the first to show frame 1.
int32_t VolumeFrame(int32_t volume) { return std::max(0, RoundedQuotient(28 * volume, 100) - 1); }
// Left and right share frames, since only the distance from the centre counts. Truncation keeps
// frame 0 up to a distance of 3; 4 gives 108 / 100 = 1.
int32_t BalanceFrame(int32_t balance) { return 27 * std::abs(balance) / 100; }
// Rounds half up, so value 50 gives 13.5 and frame 14.
int32_t EqualizerFrame(int32_t value) { return RoundedQuotient(27 * value, 100); }

// Order matters: the background covers the whole window and comes first, tracks precede their
// thumbs, and repeat follows shuffle to win the column they share. The picture is of a stopped
// player, without time digits or a seek thumb.
std::vector<WindowStep> DefaultMainWindow() {
  const auto sprite = [](std::string element, std::string name, int32_t dx = 0) {
    return WindowStep{StepKind::kSprite, DrawStep{std::move(element), std::move(name), dx, 0}};
  };
  return {
      sprite("", "main_bg"),
      sprite("main_title", "titlebar_active"),
      sprite("main_clutter", "titlebar_clutter"),
      sprite("main_play_state", "playpaus_stop"),
      WindowStep{StepKind::kTitleText, DrawStep{"main_title_text", "", 0, 0}},
      sprite("main_mono", "monoster_mono_off"),
      sprite("main_stereo", "monoster_stereo_off"),
      sprite("main_volume", "volume_bg_" + std::to_string(VolumeFrame(kDefaultVolume))),
      sprite("main_volume_thumb", "volume_thumb", VolumeThumbOffset(kDefaultVolume)),
      sprite("main_balance", "balance_bg_" + std::to_string(BalanceFrame(kDefaultBalance))),
      sprite("main_balance_thumb", "balance_thumb", BalanceThumbOffset(kDefaultBalance)),
      sprite("main_eq", "shufrep_eq_on"),
      sprite("main_pl", "shufrep_pl_on"),
      sprite("main_seek", "posbar_bg"),
      sprite("main_prev", "cbuttons_prev"),
      sprite("main_play", "cbuttons_play"),
      sprite("main_pause", "cbuttons_pause"),
      sprite("main_stop", "cbuttons_stop"),
      sprite("main_next", "cbuttons_next"),
      sprite("main_eject", "cbuttons_eject"),
      sprite("main_shuffle", "shufrep_shuffle"),
      sprite("main_repeat", "shufrep_repeat"),
  };
}

// The preamp and all bands stand at the default value, so one track frame and one thumb offset
// serve them all. DrawCurve assumes the same default for its bands, so a different value here
// would not bend the curve. The curve comes after the graph background and preamp line and paints
// over both.
std::vector<WindowStep> DefaultEqualizerWindow() {
  const auto sprite = [](std::string element, std::string name, int32_t dy = 0) {
    return WindowStep{StepKind::kSprite, DrawStep{std::move(element), std::move(name), 0, dy}};
  };
  const std::string track = "eqmain_slider_bg_" + std::to_string(EqualizerFrame(kDefaultEqualizerValue));
  const int32_t thumb = EqualizerThumbOffset(kDefaultEqualizerValue);
  std::vector<WindowStep> steps = {
      sprite("", "eqmain_bg"),
      sprite("equalizer_title", "eqmain_title_inactive"),
      sprite("equalizer_on", "eqmain_on_on"),
      sprite("equalizer_auto", "eqmain_auto_off"),
      sprite("equalizer_graph", "eqmain_graph_bg"),
      sprite("equalizer_preamp_line", "eqmain_preamp_line", PreampLineOffset(kDefaultEqualizerValue)),
      WindowStep{StepKind::kResponseCurve, DrawStep{"equalizer_curve", "eqmain_graph_colors", 0, 0}},
      sprite("equalizer_presets", "eqmain_presets"),
      sprite("equalizer_preamp", track),
      sprite("equalizer_preamp_thumb", "eqmain_thumb", thumb),
  };
  for (int32_t band = 0; band < kEqualizerBands; ++band) {
    // Has to match the names the band rows expand to; the thumb is added after its track so that
    // it stays visible.
    const std::string element = "equalizer_band_" + std::to_string(band);
    steps.push_back(sprite(element, track));
    steps.push_back(sprite(element + "_thumb", "eqmain_thumb", thumb));
  }
  return steps;
}

}  // namespace skinslice::classic
