// Every sprite of the classic sheets: its name, its sheet and its rectangle there. The table is
// data; series (volume frames, slider frames, digits, text cells) are expanded by their rule, so
// that one row stands for what the layout itself states once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classic/classic_inputs.h"

namespace skinslice::classic {

// The sheets, numbered as kClassicSheetFiles.
enum class Sheet : uint8_t {
  kMain, kTitlebar, kCbuttons, kShufrep, kPosbar, kVolume, kBalance, kMonoster, kPlaypaus,
  kNumbers, kNumsEx, kText, kEqmain, kEqEx, kGenex, kPledit
};
inline constexpr size_t kSheetCount = kClassicSheetFiles.size();
static_assert(static_cast<size_t>(Sheet::kPledit) + 1 == kSheetCount);

constexpr std::string_view SheetFileName(Sheet sheet) { return kClassicSheetFiles[static_cast<size_t>(sheet)]; }
constexpr std::string_view SheetStemOf(Sheet sheet) { return SheetStem(SheetFileName(sheet)); }

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Sprite {
  std::string name;  // without the "skin_" of its class: "cbuttons_play", "volume_bg_21"
  Sheet sheet;
  Rect rect;
  // A sheet that stands in when this one is missing (balance.bmp -> volume.bmp), with the
  // rectangle there.
  std::optional<Sheet> fallback_sheet;
  Rect fallback_rect;
};

// Every sprite, in the order of the layout's sheets; built once.
const std::vector<Sprite>& Sprites();

// The sprite of that name, or nullptr.
const Sprite* FindSprite(std::string_view name);

// The width and height from the sheet's corner that every rectangle cut from it (its own sprites
// and those it stands in for) lies within; 0 x 0 for a sheet without sprites.
Rect LayoutBounds(Sheet sheet);

// Which sheets read, by Sheet number.
using SheetsPresent = std::array<bool, kSheetCount>;

// Where a sprite is cut from for the sheets present: its own sheet, else its fallback; nothing
// when neither is there.
struct SpriteSource {
  Sheet sheet;
  Rect rect;
};
std::optional<SpriteSource> SourceOf(const Sprite& sprite, const SheetsPresent& present);

// The 5 x 6 cells of text.bmp: the name after "text_" and the cell's column and row.
struct TextCell {
  std::string_view name;
  int32_t column, row;
};
inline constexpr int32_t kTextCellWidth = 5;
inline constexpr int32_t kTextCellHeight = 6;
extern const std::array<TextCell, 65> kTextCells;

}  // namespace skinslice::classic
