// The sprite and placement tables against the layout as documented (rectangles written out here
// by hand), the text cells a title is spelt in, and classic.css made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "classic/classic_css.h"
#include "classic/sprite_table.h"
#include "classic/title_text.h"
#include "classic/window_layout.h"

namespace skinslice::classic::classic_layout_test {
namespace {

// Compares the sprite and placement tables, the slider rules, the title cells and the generated
// stylesheet with values written out by hand. Table tests look each expected row up by name and
// compare its rectangle, while the rule tests recompute whole series from arithmetic. The
// stylesheet tests build a complete text with ClassicCss, and RuleOf cuts single rules out of it
// for exact comparison. Clip paths are also judged by geometry: Winding reads a path back into
// corners, and its answer must agree with a separate point-in-polygon test. The tests share only
// constant tables, so they can run in any order.
struct SpriteCase {
  const char* name;
  const char* sheet;
  int32_t x, y, w, h;
};

// A few per sheet, the ends and a middle of every series, and the layout's odd ones.
const SpriteCase kSpriteCases[] = {
    {"main_bg", "main.bmp", 0, 0, 275, 116},
    {"titlebar_active", "titlebar.bmp", 27, 0, 275, 14},
    {"titlebar_inactive", "titlebar.bmp", 27, 15, 275, 14},
    {"titlebar_shaded_inactive", "titlebar.bmp", 27, 42, 275, 14},
    {"titlebar_unshade_pressed", "titlebar.bmp", 9, 27, 9, 9},
    {"titlebar_shaded_pos_thumb_right", "titlebar.bmp", 23, 36, 3, 7},
    {"titlebar_clutter", "titlebar.bmp", 304, 0, 8, 43},
    {"titlebar_clutter_o_pressed", "titlebar.bmp", 304, 47, 8, 8},
    {"titlebar_clutter_d_pressed", "titlebar.bmp", 328, 69, 8, 8},
    {"titlebar_clutter_v_pressed", "titlebar.bmp", 336, 77, 8, 7},
    {"cbuttons_prev", "cbuttons.bmp", 0, 0, 23, 18},
    {"cbuttons_stop_pressed", "cbuttons.bmp", 69, 18, 23, 18},
    {"cbuttons_next", "cbuttons.bmp", 92, 0, 23, 18},
    {"cbuttons_next_pressed", "cbuttons.bmp", 92, 18, 22, 18},
    {"cbuttons_eject_pressed", "cbuttons.bmp", 114, 16, 22, 16},
    {"shufrep_repeat_on_pressed", "shufrep.bmp", 0, 45, 28, 15},
    {"shufrep_shuffle", "shufrep.bmp", 28, 0, 47, 15},
    {"shufrep_eq_pressed", "shufrep.bmp", 46, 61, 23, 12},
    {"shufrep_pl_on", "shufrep.bmp", 23, 73, 23, 12},
    {"posbar_bg", "posbar.bmp", 0, 0, 248, 10},
    {"posbar_thumb_pressed", "posbar.bmp", 278, 0, 29, 10},
    {"volume_bg_0", "volume.bmp", 0, 0, 68, 13},
    {"volume_bg_1", "volume.bmp", 0, 15, 68, 13},
    {"volume_bg_21", "volume.bmp", 0, 315, 68, 13},
    {"volume_bg_27", "volume.bmp", 0, 405, 68, 13},
    {"volume_thumb", "volume.bmp", 15, 422, 14, 11},
    {"volume_thumb_pressed", "volume.bmp", 0, 422, 14, 11},
    {"balance_bg_0", "balance.bmp", 9, 0, 38, 13},
    {"balance_bg_27", "balance.bmp", 9, 405, 38, 13},
    {"balance_thumb", "balance.bmp", 15, 422, 14, 11},
    {"monoster_stereo_on", "monoster.bmp", 0, 0, 29, 12},
    {"monoster_mono_off", "monoster.bmp", 29, 12, 27, 12},
    {"playpaus_stop", "playpaus.bmp", 18, 0, 9, 9},
    {"playpaus_work_off", "playpaus.bmp", 36, 0, 3, 9},
    {"playpaus_work_on", "playpaus.bmp", 39, 0, 3, 9},
    {"numbers_0", "numbers.bmp", 0, 0, 9, 13},
    {"numbers_5", "numbers.bmp", 45, 0, 9, 13},
    {"numbers_9", "numbers.bmp", 81, 0, 9, 13},
    {"numbers_nominus", "numbers.bmp", 9, 6, 5, 1},
    {"numbers_minus", "numbers.bmp", 20, 6, 5, 1},
    {"nums_ex_0", "nums_ex.bmp", 0, 0, 9, 13},
    {"nums_ex_9", "nums_ex.bmp", 81, 0, 9, 13},
    {"nums_ex_blank", "nums_ex.bmp", 90, 0, 9, 13},
    {"nums_ex_minus", "nums_ex.bmp", 99, 0, 9, 13},
    {"text_a", "text.bmp", 0, 0, 5, 6},
    {"text_z", "text.bmp", 125, 0, 5, 6},
    {"text_dquote", "text.bmp", 130, 0, 5, 6},
    {"text_at", "text.bmp", 135, 0, 5, 6},
    {"text_space", "text.bmp", 150, 0, 5, 6},
    {"text_0", "text.bmp", 0, 6, 5, 6},
    {"text_9", "text.bmp", 45, 6, 5, 6},
    {"text_ellipsis", "text.bmp", 50, 6, 5, 6},
    {"text_lbracket", "text.bmp", 110, 6, 5, 6},
    {"text_rbracket", "text.bmp", 115, 6, 5, 6},
    {"text_hash", "text.bmp", 150, 6, 5, 6},
    {"text_a_ring", "text.bmp", 0, 12, 5, 6},
    {"text_a_uml", "text.bmp", 10, 12, 5, 6},
    {"text_star", "text.bmp", 20, 12, 5, 6},
    {"eqmain_bg", "eqmain.bmp", 0, 0, 275, 116},
    {"eqmain_close_pressed", "eqmain.bmp", 0, 125, 9, 9},
    {"eqmain_on_on", "eqmain.bmp", 69, 119, 26, 12},
    {"eqmain_auto_on_pressed", "eqmain.bmp", 213, 119, 32, 12},
    {"eqmain_title_active", "eqmain.bmp", 0, 134, 275, 14},
    {"eqmain_title_inactive", "eqmain.bmp", 0, 149, 275, 14},
    {"eqmain_shade_pressed_fallback", "eqmain.bmp", 254, 152, 9, 9},
    {"eqmain_thumb_pressed", "eqmain.bmp", 0, 176, 11, 11},
    {"eqmain_slider_bg_0", "eqmain.bmp", 13, 164, 14, 63},
    {"eqmain_slider_bg_13", "eqmain.bmp", 208, 164, 14, 63},
    {"eqmain_slider_bg_14", "eqmain.bmp", 13, 229, 14, 63},
    {"eqmain_slider_bg_20", "eqmain.bmp", 103, 229, 14, 63},
    {"eqmain_slider_bg_27", "eqmain.bmp", 208, 229, 14, 63},
    {"eqmain_presets", "eqmain.bmp", 224, 164, 44, 12},
    {"eqmain_graph_bg", "eqmain.bmp", 0, 294, 113, 19},
    {"eqmain_graph_colors", "eqmain.bmp", 115, 294, 1, 19},
    {"eqmain_preamp_line", "eqmain.bmp", 0, 314, 113, 1},
    {"eq_ex_shaded_active", "eq_ex.bmp", 0, 0, 275, 14},
    {"eq_ex_shaded_inactive", "eq_ex.bmp", 0, 15, 275, 14},
    {"eq_ex_vol_thumb_right", "eq_ex.bmp", 7, 30, 3, 7},
    {"eq_ex_bal_thumb_left", "eq_ex.bmp", 11, 30, 3, 7},
    {"eq_ex_unshade_pressed", "eq_ex.bmp", 1, 47, 9, 9},
    {"eq_ex_close_pressed", "eq_ex.bmp", 11, 47, 9, 9},
};

TEST(SpriteTable, RectanglesAsTheLayoutStates) {
  for (const SpriteCase& c : kSpriteCases) {
    // The pointer is checked with ASSERT because the lines after it read through it. One missing
    // name therefore ends this test, while a wrong sheet or rectangle is reported and the loop
    // goes on.
    const Sprite* sprite = FindSprite(c.name);
    ASSERT_NE(sprite, nullptr) << c.name;
    EXPECT_EQ(SheetFileName(sprite->sheet), c.sheet) << c.name;
    EXPECT_EQ(sprite->rect, (Rect{c.x, c.y, c.w, c.h})) << c.name;
  }
}

// Every series has exactly its members: the count per prefix, and nothing past the last one.
TEST(SpriteTable, SeriesHaveTheirCounts) {
  const struct {
    // The prefix must be long enough to leave out the sheet's other pieces: volume_bg_ does not
    // count volume_thumb. The twelve numbers_ names are the ten digits plus minus and nominus; the
    // twelve nums_ex_ names are the ten digits plus blank and minus.
    const char* prefix;
    size_t count;
  } series[] = {{"volume_bg_", 28}, {"balance_bg_", 28}, {"eqmain_slider_bg_", 28}, {"numbers_", 12},
                {"nums_ex_", 12},   {"text_", 65}};
  for (const auto& s : series) {
    // Begin and end come from two separate calls, so this relies on Sprites() giving the same
    // lasting table each time. If each call returned a fresh copy, the two iterators would belong
    // to different containers.
    const auto count = std::count_if(Sprites().begin(), Sprites().end(),
                                     [&](const Sprite& sprite) { return sprite.name.starts_with(s.prefix); });
    EXPECT_EQ(static_cast<size_t>(count), s.count) << s.prefix;
  }
  // The counts alone would accept a series numbered 1 to 28, since that also has 28 members.
  // Asking for the name one past the end pins the numbering to start at 0.
  EXPECT_EQ(FindSprite("volume_bg_28"), nullptr);
  EXPECT_EQ(FindSprite("eqmain_slider_bg_28"), nullptr);
  EXPECT_EQ(FindSprite("numbers_10"), nullptr);
  // Names are unique.
  std::vector<std::string> names;
  for (const Sprite& sprite : Sprites()) names.push_back(sprite.name);
  // adjacent_find compares neighbours only, so equal names must first be brought together by
  // sorting.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Every frame of the three sliders by its rule, written out independently of the table's.
TEST(SpriteTable, SliderFramesFollowTheirRules) {
  for (int32_t k = 0; k < 28; ++k) {
    const std::string n = std::to_string(k);
    EXPECT_EQ(FindSprite("volume_bg_" + n)->rect, (Rect{0, 15 * k, 68, 13})) << k;
    EXPECT_EQ(FindSprite("balance_bg_" + n)->rect, (Rect{9, 15 * k, 38, 13})) << k;
    // The equalizer's frames lie in two rows of 14. Frame 20 is column 20 % 14 = 6 and row 20 / 14
    // = 1, so it starts at x 13 + 15 * 6 = 103 and y 164 + 65 = 229.
    EXPECT_EQ(FindSprite("eqmain_slider_bg_" + n)->rect, (Rect{13 + 15 * (k % 14), 164 + 65 * (k / 14), 14, 63})) << k;
  }
  for (int32_t d = 0; d < 10; ++d) {
    // Just the digits follow the 9 px step, so digit 5 starts at x 45. The minus pieces of
    // numbers.bmp are 5 by 1 px at places of their own and are checked in kSpriteCases.
    EXPECT_EQ(FindSprite("numbers_" + std::to_string(d))->rect, (Rect{9 * d, 0, 9, 13})) << d;
    EXPECT_EQ(FindSprite("nums_ex_" + std::to_string(d))->rect, (Rect{9 * d, 0, 9, 13})) << d;
  }
}

// The part of each sheet the layout reads: what the documented "reads" sizes say.
TEST(SpriteTable, LayoutBoundsOfEachSheet) {
  // The sizes are how far the pieces reach from the sheet's top left corner, not the size of the
  // largest piece. On balance.bmp the strips start at x 9 and are 38 wide, giving 47, and the
  // thumbs start at y 422 and are 11 high, giving 433. A new sprite beyond these edges changes the
  // numbers here.
  const struct {
    Sheet sheet;
    int32_t w, h;
  } cases[] = {
      {Sheet::kMain, 275, 116},    {Sheet::kTitlebar, 344, 86}, {Sheet::kCbuttons, 136, 36}, {Sheet::kShufrep, 92, 85},
      {Sheet::kPosbar, 307, 10},   {Sheet::kVolume, 68, 433},   {Sheet::kBalance, 47, 433},  {Sheet::kMonoster, 56, 24},
      {Sheet::kPlaypaus, 42, 9},   {Sheet::kNumbers, 90, 13},   {Sheet::kNumsEx, 108, 13},   {Sheet::kText, 155, 18},
      {Sheet::kEqmain, 275, 315},  {Sheet::kEqEx, 275, 56},     {Sheet::kGenex, 0, 0},
      {Sheet::kPledit, 280, 186},
  };
  for (const auto& c : cases) {
    const Rect bounds = LayoutBounds(c.sheet);
    EXPECT_EQ(bounds.w, c.w) << SheetFileName(c.sheet);
    EXPECT_EQ(bounds.h, c.h) << SheetFileName(c.sheet);
  }
}

TEST(SpriteTable, BalanceFallsBackOnTheVolumePieces) {
  SheetsPresent present{};
  present[static_cast<size_t>(Sheet::kVolume)] = true;
  const auto track = SourceOf(*FindSprite("balance_bg_27"), present);
  ASSERT_TRUE(track.has_value());
  EXPECT_EQ(track->sheet, Sheet::kVolume);
  EXPECT_EQ(track->rect, (Rect{0, 405, 38, 13}));
  EXPECT_EQ(SourceOf(*FindSprite("balance_thumb"), present)->rect, (Rect{15, 422, 14, 11}));
  EXPECT_EQ(SourceOf(*FindSprite("balance_thumb_pressed"), present)->rect, (Rect{0, 422, 14, 11}));
  present[static_cast<size_t>(Sheet::kBalance)] = true;
  // With both sheets present the sprite's own sheet wins, so the volume pieces are used just when
  // balance.bmp is absent.
  EXPECT_EQ(SourceOf(*FindSprite("balance_bg_27"), present)->sheet, Sheet::kBalance);
  EXPECT_FALSE(SourceOf(*FindSprite("main_bg"), present).has_value());
}

// The layout's spot checks of the frame and thumb rules.
TEST(WindowLayout, FrameAndThumbRules) {
  // The values sit at the ends and on both sides of a step, where a change in rounding shows
  // first: volume 5 is still frame 0 and 6 is frame 1. Balance runs from -100 to 100 and both
  // extremes give frame 27. Equalizer offsets run backwards, since 100 is the top of the track:
  // 100 gives 0 and 0 gives 51.
  const struct {
    // One pointer type holds all the rules, so each must stay a plain function from one int32_t to
    // another. An overload or an extra parameter would stop this table from compiling.
    int32_t (*rule)(int32_t);
    int32_t value, expected;
  } cases[] = {
      {VolumeFrame, 0, 0},         {VolumeFrame, 1, 0},        {VolumeFrame, 5, 0},          {VolumeFrame, 6, 1},
      {VolumeFrame, 78, 21},       {VolumeFrame, 98, 26},      {VolumeFrame, 99, 27},        {VolumeFrame, 100, 27},
      {BalanceFrame, 0, 0},        {BalanceFrame, 3, 0},       {BalanceFrame, 4, 1},         {BalanceFrame, -100, 27},
      {BalanceFrame, 100, 27},     {BalanceFrame, 99, 26},     {EqualizerFrame, 0, 0},       {EqualizerFrame, 1, 0},
      {EqualizerFrame, 2, 1},      {EqualizerFrame, 50, 14},   {EqualizerFrame, 100, 27},    {VolumeThumbOffset, 78, 40},
      {VolumeThumbOffset, 100, 51}, {BalanceThumbOffset, 0, 12}, {BalanceThumbOffset, -100, 0}, {BalanceThumbOffset, 100, 24},
      {SeekThumbOffset, 100, 219}, {EqualizerThumbOffset, 50, 25}, {EqualizerThumbOffset, 0, 51}, {EqualizerThumbOffset, 100, 0},
      {PreampLineOffset, 50, 9},   {PreampLineOffset, 100, 0},  {PreampLineOffset, 0, 18},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.value), c.expected) << c.value;
}

// One expected placement, in pixels from the window's top left corner. The box is where the
// element lies at offset 0, and travel is the greatest offset from there, 0 for what does not
// move. The volume thumb starts at x 107 and can move 51, to x 158. The direction is not part of
// the entry: volume thumbs move across, equalizer thumbs down.
struct PlacementCase {
  const char* element;
  int32_t x, y, w, h, travel;
};

// These rows hold for a skin without nums_ex.bmp. That matters for main_time_minus, which is a 5
// by 1 px line here and a full digit cell when the sheet exists.
const PlacementCase kPlacementCases[] = {
    {"main_title", 0, 0, 275, 14, 0},
    {"main_menu", 6, 3, 9, 9, 0},
    {"main_close", 264, 3, 9, 9, 0},
    {"main_clutter", 10, 22, 8, 43, 0},
    {"main_clutter_v", 10, 55, 8, 7, 0},
    {"main_play_state", 26, 28, 9, 9, 0},
    {"main_work", 24, 28, 3, 9, 0},
    {"main_time_minus", 38, 32, 5, 1, 0},
    {"main_time_1", 48, 26, 9, 13, 0},
    {"main_time_4", 90, 26, 9, 13, 0},
    {"main_visualizer", 24, 43, 76, 16, 0},
    {"main_title_text", 111, 27, 154, 6, 0},
    {"main_khz", 156, 43, 10, 6, 0},
    {"main_mono", 212, 41, 27, 12, 0},
    {"main_stereo", 239, 41, 29, 12, 0},
    {"main_volume", 107, 57, 68, 13, 0},
    {"main_volume_thumb", 107, 58, 14, 11, 51},
    {"main_balance_thumb", 177, 58, 14, 11, 24},
    {"main_pl", 242, 58, 23, 12, 0},
    {"main_seek_thumb", 16, 72, 29, 10, 219},
    {"main_next", 108, 88, 22, 18, 0},
    {"main_eject", 136, 89, 22, 16, 0},
    {"main_repeat", 210, 89, 28, 15, 0},
    {"main_shaded_strip", 0, 0, 275, 14, 0},
    {"main_shaded_time_2", 139, 4, 5, 6, 0},
    {"main_shaded_time_4", 152, 4, 5, 6, 0},
    {"main_shaded_seek_thumb", 226, 4, 3, 7, 14},
    {"equalizer_on", 14, 18, 26, 12, 0},
    {"equalizer_auto", 40, 18, 32, 12, 0},
    {"equalizer_preamp_line", 86, 17, 113, 1, 18},
    {"equalizer_curve", 88, 17, 109, 19, 0},
    {"equalizer_presets", 217, 18, 44, 12, 0},
    {"equalizer_preamp_thumb", 22, 38, 11, 11, 51},
    {"equalizer_band_0", 78, 38, 14, 63, 0},
    {"equalizer_band_9", 240, 38, 14, 63, 0},
    {"equalizer_band_0_thumb", 79, 38, 11, 11, 51},
    {"equalizer_band_5_thumb", 169, 38, 11, 11, 51},
    {"equalizer_shaded_volume_thumb", 61, 4, 3, 7, 94},
    {"equalizer_shaded_balance_thumb", 164, 4, 3, 7, 40},
    {"equalizer_shaded_close", 264, 3, 9, 9, 0},
};

TEST(WindowLayout, PlacementsAsTheLayoutStates) {
  // The list is kept in a variable because FindPlacement returns a pointer into the list it is
  // given, and that pointer is used after the call.
  const std::vector<Placement> placements = Placements(false);
  for (const PlacementCase& c : kPlacementCases) {
    const Placement* placement = FindPlacement(placements, c.element);
    ASSERT_NE(placement, nullptr) << c.element;
    EXPECT_EQ(placement->box, (Rect{c.x, c.y, c.w, c.h})) << c.element;
    EXPECT_EQ(placement->travel, c.travel) << c.element;
  }
  // The band tracks at 78, 96, ... 240.
  for (int32_t i = 0; i < 10; ++i) {
    // The name is built from the same number as the position, so swapped bands would fail too.
    // Band 9 must start at 78 + 18 * 9 = 240.
    EXPECT_EQ(FindPlacement(placements, "equalizer_band_" + std::to_string(i))->box.x, 78 + 18 * i);
  }
  // With nums_ex.bmp, the minus is a whole cell.
  EXPECT_EQ(FindPlacement(Placements(true), "main_time_minus")->box, (Rect{38, 26, 9, 13}));
  // An unknown name gives null. This one begins like a real element, main_shade, so a search that
  // matched just the start of a name would fail here.
  EXPECT_EQ(FindPlacement(placements, "main_shade_x"), nullptr);
}

// Any list of placements is searched by name, not only the tables made once (whose order an
// index may know): here in reverse order, and a list of one.
TEST(WindowLayout, FindPlacementInAnyList) {
  // The list is a copy of its own, since it is reordered in place.
  std::vector<Placement> reversed = Placements(false);
  std::reverse(reversed.begin(), reversed.end());
  for (const Placement& placement : Placements(false)) {
    const Placement* found = FindPlacement(reversed, placement.element);
    ASSERT_NE(found, nullptr) << placement.element;
    // The name is compared as well as the box. A lookup that trusted a remembered position would
    // return the entry from the opposite end of the reversed list.
    EXPECT_EQ(found->element, placement.element);
    EXPECT_EQ(found->box, placement.box) << placement.element;
  }
  const std::vector<Placement> one = {Placement{"main_play", Rect{1, 2, 3, 4}, 0}};
  // Comparing addresses proves that the result is the entry of this very list. The made-up box of
  // 1, 2, 3, 4 helps in the same way, being unlike the real placement of main_play.
  EXPECT_EQ(FindPlacement(one, "main_play"), &one[0]);
  EXPECT_EQ(FindPlacement(one, "main_title"), nullptr);
}

// Every step of the default windows names a sprite and an element that exist, so none is
// silently left out.
TEST(WindowLayout, DefaultWindowsNameExistingSpritesAndElements) {
  const std::vector<Placement> placements = Placements(false);
  for (const auto& steps : {DefaultMainWindow(), DefaultEqualizerWindow()}) {
    for (const WindowStep& step : steps) {
      // A background step has an empty element because it covers the whole window and needs no
      // placement, so there is no name to look up.
      if (!step.draw.element.empty()) {
        EXPECT_NE(FindPlacement(placements, step.draw.element), nullptr) << step.draw.element;
      }
      // The title step is spelt from several text cells and has no single sprite to look up. Every
      // other kind of step must name one.
      if (step.kind != StepKind::kTitleText) {
        EXPECT_NE(FindSprite(step.draw.sprite), nullptr) << step.draw.sprite;
      }
    }
  }
  // The checks in the loop pass for a list that has lost a step, so the number of steps is fixed
  // as well. Adding or removing a step means changing these counts.
  EXPECT_EQ(DefaultMainWindow().size(), 22u);
  EXPECT_EQ(DefaultEqualizerWindow().size(), 30u);
}

TEST(TitleText, CellsOfCharacters) {
  const struct {
    const char* text;
    std::vector<std::string_view> cells;
  } cases[] = {
      {"Ab9", {"a", "b", "9"}},
      {"<{>}[]", {"lbracket", "lbracket", "rbracket", "rbracket", "lbracket", "rbracket"}},
      {"\xC3\xA9\xC3\x9C\xC5\xBD", {"e", "u", "z"}},                         // é Ü Ž
      {"\xC3\x85\xC3\xA5\xC3\x96\xC3\xB6\xC3\x84\xC3\xA4", {"a_ring", "a_ring", "o_uml", "o_uml", "a_uml", "a_uml"}},
      {"\xC3\x9F\xC3\x86\xC5\x81\xC2\xA9", {"space", "space", "space", "space"}},  // ß Æ Ł ©
      {"\xC5\xBF\xC5\xBE\xC5\xBF", {"s", "z", "s"}},                         // ſ ž ſ: long s is an s
      {"\xE2\x80\xA6?*", {"ellipsis", "question", "star"}},
      {"\t~`|;", {"space", "space", "space", "space", "space"}},
      {"\xFF" "a\xC3", {"space", "a", "space"}},                               // bytes outside UTF-8
      {"\xE2\x82", {"space", "space"}},                                        // a cut sequence
      {"\xF0\x9F\x98\x80!", {"space", "bang"}},                                // one character beyond U+FFFF
  };
  // Each text is asked for as many cells as it should fill, so a letter split into its bytes would
  // push the later cells out of place. If é took two cells, the u of the next letter would no
  // longer be second.
  for (const auto& c : cases) EXPECT_EQ(TextCells(c.text, c.cells.size()), c.cells) << c.text;
  // Padded with spaces, cut at count.
  EXPECT_EQ(TextCells("ab", 4), (std::vector<std::string_view>{"a", "b", "space", "space"}));
  EXPECT_EQ(TextCells("abcdef", 3), (std::vector<std::string_view>{"a", "b", "c"}));
  // Every cell named exists as a sprite.
  for (char32_t c = 0; c < 0x200; ++c) {
    // The range runs through the control characters and past U+017F, so characters with no cell of
    // their own are covered along with the letters. The number is cast for the message because
    // C++20 does not allow a char32_t to be written to a narrow stream.
    EXPECT_NE(FindSprite("text_" + std::string(TextCellFor(c))), nullptr) << static_cast<uint32_t>(c);
  }
}

// The rule text of a class in css, or "" when it has none.
std::string RuleOf(const std::string& css, const std::string& selector) {
  // The line break before the selector and the brace after it make the match exact:
  // .skin_cbuttons_play does not find .skin_cbuttons_play_pressed. A rule must therefore start its
  // own line, with another line before it.
  const size_t at = css.find("\n" + selector + " {");
  if (at == std::string::npos) return "";
  // The text starts just after the line break that was found and ends before the next one. With
  // breaks at 10 and 60 it takes 49 characters, from 11 to 59. This works because each rule is
  // written on a single line.
  return css.substr(at + 1, css.find('\n', at + 1) - at - 1);
}

TEST(ClassicCss, SpritesOfPresentSheetsThenWindowsThenPlacements) {
  SheetsPresent present{};
  present[static_cast<size_t>(Sheet::kCbuttons)] = true;
  present[static_cast<size_t>(Sheet::kVolume)] = true;
  present[static_cast<size_t>(Sheet::kNumsEx)] = true;
  const std::string css = ClassicCss(present, kDefaultVisColors, Regions{});
  // A sprite at x 23 becomes an offset of -23px, since the background image is shifted left until
  // the piece shows at the box's corner. A zero offset is written without a unit, and the
  // comparison is exact down to the spaces.
  EXPECT_EQ(RuleOf(css, ".skin_cbuttons_play"),
            ".skin_cbuttons_play { background: url(\"cbuttons.png\") -23px 0 no-repeat; width: 23px; height: 18px; }");
  EXPECT_EQ(RuleOf(css, ".skin_volume_bg_21"),
            ".skin_volume_bg_21 { background: url(\"volume.png\") 0 -315px no-repeat; width: 68px; height: 13px; }");
  // No balance.bmp: the balance pieces come from volume.png.
  EXPECT_EQ(RuleOf(css, ".skin_balance_bg_3"),
            ".skin_balance_bg_3 { background: url(\"volume.png\") 0 -45px no-repeat; width: 38px; height: 13px; }");
  // An absent sheet gives no sprite rules, rather than rules that point at an image that is not
  // there. The window and placement rules below do not depend on this.
  EXPECT_EQ(RuleOf(css, ".skin_main_bg"), "");
  EXPECT_EQ(RuleOf(css, ".skin_text_a"), "");
  EXPECT_EQ(RuleOf(css, ".skin_window_main"),
            ".skin_window_main { position: relative; overflow: hidden; background: #000; width: 275px; height: 116px; }");
  EXPECT_EQ(RuleOf(css, ".skin_window_equalizer_shaded"),
            ".skin_window_equalizer_shaded { position: relative; overflow: hidden; background: #000; width: 275px; "
            "height: 14px; }");
  // This button's travel is 0, so its rule has no --skin-travel property. The volume thumb in the
  // next check does move and carries its 51.
  EXPECT_EQ(RuleOf(css, ".skin_at_main_next"),
            ".skin_at_main_next { position: absolute; left: 108px; top: 88px; width: 22px; height: 18px; }");
  EXPECT_EQ(RuleOf(css, ".skin_at_main_volume_thumb"),
            ".skin_at_main_volume_thumb { position: absolute; left: 107px; top: 58px; width: 14px; height: 11px; "
            "--skin-travel: 51; }");
  // The title box clips its content because 154 px is not a whole number of 5 px cells: 30 cells
  // take 150 px, and a 31st sticks out by one.
  EXPECT_EQ(RuleOf(css, ".skin_at_main_title_text"),
            ".skin_at_main_title_text { position: absolute; left: 111px; top: 27px; width: 154px; height: 6px; overflow: "
            "hidden; }");
  // The minus has the 9 by 13 box because nums_ex.bmp is present. Without that sheet it would be 5
  // by 1 px at top 32.
  EXPECT_EQ(RuleOf(css, ".skin_at_main_time_minus"),
            ".skin_at_main_time_minus { position: absolute; left: 38px; top: 26px; width: 9px; height: 13px; }");
  // A placement's size must win over its sprite's: placements come after every sprite.
  EXPECT_LT(css.find(".skin_cbuttons_next {"), css.find(".skin_at_main_next {"));
  // The search from the back finds the last volume rule and the other finds the first placement
  // rule. Both selectors are a single class, so it is their order that decides between them.
  EXPECT_LT(css.rfind("\n.skin_volume_"), css.find("\n.skin_at_"));
  EXPECT_NE(css.find("  --skin-vis-0: #000000;\n"), std::string::npos);
  EXPECT_NE(css.find("  --skin-vis-23: #969696;\n"), std::string::npos);
  // Image addresses must stay relative, so none may begin with a slash.
  EXPECT_EQ(css.find("url(\"/"), std::string::npos);
}

// The playlist: its window boxes whatever the sheets and the region, never clipped; its pieces
// only with pledit.bmp; pledit.txt's values as custom properties beside the visualizer colours,
// a value left out having none.
TEST(ClassicCss, PlaylistWindowsPiecesAndTextValues) {
  Regions regions;
  // The main window is given a region on purpose. The exact rules expected for the playlist have
  // no clip-path, which shows that this region does not reach them.
  regions.normal = {{{0, 0}, {9, 0}, {0, 9}}};
  PlaylistText text;
  text.normal = "#00FF00";
  text.selected_bg = "#0000C6";
  text.font = "Arial Narrow";
  const std::string without = ClassicCss(SheetsPresent{}, kDefaultVisColors, regions, {}, text);
  EXPECT_EQ(without.find(".skin_pledit_"), std::string::npos);
  // The background refers to the property even though no value was set for it here, so the
  // fallback of #000 applies.
  EXPECT_EQ(RuleOf(without, ".skin_window_playlist"),
            ".skin_window_playlist { position: relative; overflow: hidden; background: var(--skin-pl-normalbg, #000); "
            "width: 275px; height: 116px; }");
  EXPECT_EQ(RuleOf(without, ".skin_window_playlist_shaded"),
            ".skin_window_playlist_shaded { position: relative; overflow: hidden; background: "
            "var(--skin-pl-normalbg, #000); width: 275px; height: 14px; }");
  // The search below starts from this block. Its expected text ends with the closing brace, which
  // shows that the font is the last property and that nothing was written for the values left out.
  const size_t scope = without.find(":scope {\n");
  ASSERT_NE(scope, std::string::npos);
  EXPECT_NE(without.find("  --skin-vis-23: #969696;\n"
                         "  --skin-pl-normal: #00FF00;\n"
                         "  --skin-pl-selectedbg: #0000C6;\n"
                         "  --skin-pl-font: Arial Narrow;\n"
                         "}\n",
                         scope),
            std::string::npos);
  // The colon tells a definition from a use. The name --skin-pl-normalbg does appear in the
  // playlist's window rules, but inside var(), where a comma follows it.
  EXPECT_EQ(without.find("--skin-pl-current:"), std::string::npos);
  EXPECT_EQ(without.find("--skin-pl-normalbg:"), std::string::npos);

  SheetsPresent present{};
  present[static_cast<size_t>(Sheet::kPledit)] = true;
  const std::string with = ClassicCss(present, kDefaultVisColors, Regions{});
  // The piece follows the menu rule of pledit.bmp: the normal column at 204 plus 23 for the
  // selected one gives 227, and 111 + 19 * 2 gives 149.
  EXPECT_EQ(RuleOf(with, ".skin_pledit_list_load_selected"),
            ".skin_pledit_list_load_selected { background: url(\"pledit.png\") -227px -149px no-repeat; width: 22px; "
            "height: 18px; }");
  EXPECT_EQ(RuleOf(with, ".skin_pledit_bx"),
            ".skin_pledit_bx { background: url(\"pledit.png\") -205px 0 no-repeat; width: 75px; height: 38px; }");
  EXPECT_EQ(with.find("\n  --skin-pl-"), std::string::npos);  // no value without pledit.txt
}

TEST(ClassicCss, RegionsClipTheirWindowsWithPolygonsTurnedOneWay) {
  Regions regions;
  // A clockwise title strip and a counter-clockwise box (on the screen, y down).
  regions.normal = {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}, {{3, 14}, {3, 113}, {272, 113}, {272, 14}}};
  regions.equalizer_ws = {{{0, 0}, {275, 0}, {0, 14}}};
  const std::string css = ClassicCss(SheetsPresent{}, kDefaultVisColors, regions);
  // The first polygon keeps its order and the second comes out reversed, starting from its last
  // corner. A path is filled by the nonzero rule, so two loops running in opposite directions
  // would add up to 0 where they overlap and cut a hole there.
  EXPECT_NE(RuleOf(css, ".skin_window_main").find(
                " clip-path: path(\"M0,0 L275,0 L275,14 L0,14 Z M272,14 L272,113 L3,113 L3,14 Z\"); }"),
            std::string::npos)
      << RuleOf(css, ".skin_window_main");
  EXPECT_NE(RuleOf(css, ".skin_window_equalizer_shaded").find("clip-path: path(\"M0,0 L275,0 L0,14 Z\");"),
            std::string::npos);
  // A window whose region was left empty gets no clip-path at all, so it stays fully visible.
  EXPECT_EQ(RuleOf(css, ".skin_window_main_shaded").find("clip-path"), std::string::npos);
  EXPECT_EQ(RuleOf(css, ".skin_window_equalizer").find("clip-path"), std::string::npos);
}

// The winding number of the closed paths of a clip path around the point (x, y).
int32_t Winding(const std::string& path, double x, double y) {
  std::vector<std::vector<std::pair<double, double>>> loops;
  std::istringstream in(path);
  for (std::string item; in >> item;) {
    // Z has no coordinates and is skipped before the comma is looked for. The edge it stands for
    // is added later, by joining the last corner to the first.
    if (item == "Z") continue;
    if (item[0] == 'M') loops.emplace_back();
    const size_t comma = item.find(',');
    // The command letter is dropped and the rest is split at the comma: in L275,14 the comma is at
    // 4, so three characters from 1 give 275. An M must come first, since a corner is added to the
    // latest loop.
    loops.back().emplace_back(std::stod(item.substr(1, comma - 1)), std::stod(item.substr(comma + 1)));
  }
  int32_t winding = 0;
  for (const auto& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const auto [ax, ay] = loop[i];
      // The remainder wraps from the last corner to the first, which closes the loop. Without that
      // edge the crossings would not balance.
      const auto [bx, by] = loop[(i + 1) % loop.size()];
      const double side = (bx - ax) * (y - ay) - (x - ax) * (by - ay);
      // An upward edge includes its lower end and leaves out its upper one, so a corner level with
      // the point counts once and a flat edge not at all. For the box 0,0 10,0 10,10 0,10 and the
      // point 5,5, the right edge gives side = 50 and a count of 1. The reversed box gives -1.
      if (ay <= y && by > y && side > 0) ++winding;
      if (ay > y && by <= y && side < 0) --winding;
    }
  }
  return winding;
}

// Overlapping polygons given in either direction, starting at any corner, anywhere in the window:
// every point of either is inside the clip (nonzero), none is a hole, and points outside both
// are outside.
TEST(ClassicCss, OverlappingPolygonsAnywhereClipTheirUnion) {
  // Every starting corner and both directions of each: an orientation test that misses the
  // closing edge turns some of these the wrong way.
  const auto shapes = [](const Polygon& polygon) {
    std::vector<Polygon> all;
    for (const Polygon& p : {polygon, Polygon(polygon.rbegin(), polygon.rend())}) {
      for (size_t start = 0; start < p.size(); ++start) {
        // The corners from start onwards come first, and the ones before it are appended next. The
        // outline and its direction stay the same; just the starting corner moves.
        Polygon turned(p.begin() + static_cast<std::ptrdiff_t>(start), p.end());
        turned.insert(turned.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(start));
        all.push_back(turned);
      }
    }
    return all;
  };
  // The box has 8 forms, from 4 corners and 2 directions, and the triangle 6. That makes 14 second
  // shapes against 8 forms of the first, or 112 pairs.
  std::vector<Polygon> seconds = shapes({{130, 60}, {130, 110}, {250, 110}, {250, 60}});
  for (const Polygon& triangle : shapes({{140, 20}, {200, 100}, {90, 100}})) seconds.push_back(triangle);
  for (const Polygon& first : shapes({{100, 40}, {160, 40}, {160, 90}, {100, 90}})) {
    for (const Polygon& second : seconds) {
      const std::string path = ClipPath({first, second});
      // This counts crossings for one polygon at a time and flips on each, so its answer does not
      // depend on direction or starting corner. That makes it an independent measure for the path,
      // where both do matter.
      const auto inside = [](const Polygon& p, double x, double y) {
        bool in = false;
        // j trails one corner behind i and starts at the last one, so the closing edge is tested
        // first.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
          // The two ends must lie on different sides of the point's height. This also keeps the
          // division below from having a zero divisor, since a flat edge never passes.
          if ((p[i].y > y) != (p[j].y > y) &&
              x < (p[j].x - p[i].x) * (y - p[i].y) / static_cast<double>(p[j].y - p[i].y) + p[i].x) {
            in = !in;
          }
        }
        return in;
      };
      // Samples sit at half pixels while all corners are whole numbers, so none falls on a level
      // or upright edge, where the two tests could disagree.
      for (double y = 10.5; y < 116; y += 4) {
        for (double x = 80.5; x < 260; x += 4) {
          const bool want = inside(first, x, y) || inside(second, x, y);
          // Only zero or nonzero matters. A point in both shapes has a winding of 2 or -2 when
          // they run the same way, and 0 when they do not, which is the hole this looks for.
          EXPECT_EQ(Winding(path, x, y) != 0, want) << path << " at " << x << "," << y;
          // Each pair has 27 rows of 45 points, so a single wrong turn could print hundreds of
          // messages. The first mismatch ends the test.
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(ClassicCss, VisualizerColoursAsHex) {
  VisColors colors = kDefaultVisColors;
  // The three values cover the formatting: 1 needs its leading zero, 0xAB shows that letters are
  // upper case, and 255 is the largest byte. Together they give 01ABFF, with red first.
  colors[5] = Rgb{1, 0xAB, 255};
  const std::string css = ClassicCss(SheetsPresent{}, colors, Regions{});
  EXPECT_NE(css.find("  --skin-vis-5: #01ABFF;\n"), std::string::npos);
}

}  // namespace
}  // namespace skinslice::classic::classic_layout_test
