// genex.bmp's colours: which pixel each name reads, and sheets too small to hold them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "classic/genex_colors.h"

namespace skinslice::classic::classic_genex_colors_test {
namespace {

// Every pixel a different colour derived from its place, with a fourth byte that must be ignored.
TBitmap NumberedSheet(int32_t width, int32_t height) {
  TBitmap sheet;
  sheet.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = sheet.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      row[x] = 0xA5000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x42u;
    }
  }
  return sheet;
}

TEST(ReadGenexColors, ReadsEveryOtherPixelOfTheTopRowFrom48) {
  const auto colours = ReadGenexColors(NumberedSheet(130, 75));
  for (size_t i = 0; i < kGenexColorCount; ++i) {
    ASSERT_TRUE(colours[i].has_value()) << kGenexColorNames[i];
    // Red carries x, green y (0: the top row), blue the constant.
    EXPECT_EQ(*colours[i], (Rgb{static_cast<uint8_t>(48 + 2 * i), 0, 0x42})) << kGenexColorNames[i];
  }
  EXPECT_EQ(*colours[0], (Rgb{48, 0, 0x42}));
  EXPECT_EQ(*colours[21], (Rgb{90, 0, 0x42}));
}

TEST(ReadGenexColors, PixelsOutsideTheSheetGiveNoColour) {
  struct Case {
    int32_t width, height;
    size_t present;  // colours 0 .. present-1 exist, the rest do not
  };
  const Case cases[] = {{0, 0, 0}, {130, 0, 0}, {48, 10, 0}, {49, 1, 1}, {60, 1, 6}, {90, 1, 21}, {91, 1, 22}, {112, 59, 22}};
  for (const Case& c : cases) {
    const auto colours = ReadGenexColors(NumberedSheet(c.width, c.height));
    for (size_t i = 0; i < kGenexColorCount; ++i) {
      EXPECT_EQ(colours[i].has_value(), i < c.present) << c.width << "x" << c.height << ", colour " << i;
      if (colours[i]) {
        EXPECT_EQ(colours[i]->r, 48 + 2 * i);
      }
    }
  }
}

TEST(GenexColorNames, AreDistinctSnakeCaseInPixelOrder) {
  std::set<std::string_view> seen;
  for (std::string_view name : kGenexColorNames) {
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_FALSE(name.empty());
    for (char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << name;
  }
  EXPECT_EQ(kGenexColorNames[0], "item_background");
  EXPECT_EQ(kGenexColorNames[2], "window_background");
  EXPECT_EQ(kGenexColorNames[6], "playlist_selection");
  EXPECT_EQ(kGenexColorNames[13], "scrollbar_1");
  EXPECT_EQ(kGenexColorNames[21], "list_background_selected");
}

}  // namespace
}  // namespace skinslice::classic::classic_genex_colors_test
