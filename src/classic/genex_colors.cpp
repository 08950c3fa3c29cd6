/*
 * Samples every second pixel of the sheet's top row into a fixed array of optional colours,
 * dropping the fourth byte.
 */
#include "classic/genex_colors.h"

#include <cstdint>

namespace skinslice::classic {
namespace {

constexpr int32_t kFirstColumn = 48;
constexpr int32_t kColumnStep = 2;

}  // namespace

std::array<std::optional<Rgb>, kGenexColorCount> ReadGenexColors(const TBitmap& genex) {
  std::array<std::optional<Rgb>, kGenexColorCount> colours{};
  if (genex.Empty()) return colours;
  const uint32_t* row = genex.ScanLine(0);
  for (size_t i = 0; i < kGenexColorCount; ++i) {
    const int32_t x = kFirstColumn + kColumnStep * static_cast<int32_t>(i);
    // Columns only grow, so the rest would miss too: a sheet 60 wide fills entries 0 to 5 (x 48 to
    // 58).
    if (x >= genex.Width()) break;
    const uint32_t pixel = row[x];
    colours[i] = Rgb{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
  }
  return colours;
}

}  // namespace skinslice::classic
