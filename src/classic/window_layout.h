// Where the elements of the two classic windows sit, and what each window shows in its default
// state. Placements are data; the page gets them through classic.css and only adds offsets along
// a thumb's travel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classic/sprite_table.h"

namespace skinslice::classic {

inline constexpr int32_t kWindowWidth = 275;
inline constexpr int32_t kWindowHeight = 116;
inline constexpr int32_t kShadedHeight = 14;

// The song title: 31 cells of text.bmp in a box one pixel narrower than they are.
inline constexpr int32_t kTitleCells = 31;

struct Placement {
  std::string element;  // without the "skin_at_" of its class: "main_play", "equalizer_band_3_thumb"
  Rect box;             // at value 0 (EQ sliders and the preamp line: at value 100)
  int32_t travel = 0;   // a thumb's movement in pixels along its axis (y for the equalizer, else x)
};

// Every placement, main window, main collapsed, equalizer, equalizer collapsed. nums_ex.bmp
// present makes the minus of the time a full cell.
const std::vector<Placement>& Placements(bool nums_ex_present);

// The placement of that element, or nullptr.
const Placement* FindPlacement(const std::vector<Placement>& placements, std::string_view element);

// Offsets of the default state along a thumb's travel (round half up, integers only).
int32_t VolumeThumbOffset(int32_t volume);         // 0..100
int32_t BalanceThumbOffset(int32_t balance);       // -100..100
int32_t SeekThumbOffset(int32_t percent);          // 0..100
int32_t EqualizerThumbOffset(int32_t value);       // 0..100, downwards from value 100
int32_t PreampLineOffset(int32_t value);           // 0..100, downwards from value 100
// Frames of the slider tracks.
int32_t VolumeFrame(int32_t volume);
int32_t BalanceFrame(int32_t balance);
int32_t EqualizerFrame(int32_t value);

// The default state.
inline constexpr int32_t kDefaultVolume = 78;
inline constexpr int32_t kDefaultBalance = 0;
inline constexpr int32_t kDefaultEqualizerValue = 50;
inline constexpr int32_t kEqualizerBands = 10;

// One sprite drawn into an element (clipped to its box), moved by offset along the travel.
struct DrawStep {
  std::string element;  // "" for the whole window
  std::string sprite;
  int32_t dx = 0, dy = 0;
};

// The default state of each window in paint order (later over earlier): sprites, and at their
// place in the order the song title (cells of text.bmp) and the equalizer's response curve.
enum class StepKind { kSprite, kTitleText, kResponseCurve };
struct WindowStep {
  StepKind kind = StepKind::kSprite;
  DrawStep draw;
};
std::vector<WindowStep> DefaultMainWindow();
std::vector<WindowStep> DefaultEqualizerWindow();

}  // namespace skinslice::classic
