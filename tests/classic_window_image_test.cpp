// window-main.png and window-equalizer.png decoded with libpng and compared, at probe points of
// every element, with pixels taken straight from the fixture sheets (each pixel of a fixture
// sheet is unique, so a sprite cut or placed one pixel off shows). Also the response curve.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classic/classic_conversion.h"
#include "classic/window_image.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "support/bmp_writer.h"
#include "support/png_decode.h"
#include "support/temp_dir.h"

namespace skinslice::classic::classic_window_image_test {
namespace {

namespace fs = std::filesystem;
using test::BmpPicture;

// Usual sheet sizes.
const std::map<std::string, std::pair<int32_t, int32_t>> kUsualSizes = {
    {"main", {275, 116}},    {"titlebar", {344, 87}}, {"cbuttons", {136, 36}}, {"shufrep", {92, 85}},
    {"posbar", {307, 10}},   {"volume", {68, 433}},   {"balance", {68, 433}},  {"monoster", {58, 24}},
    {"playpaus", {42, 9}},   {"numbers", {99, 13}},   {"nums_ex", {108, 13}},  {"text", {155, 18}},
    {"eqmain", {275, 315}},  {"eq_ex", {275, 82}},
};

// Sheet number n (1...) has at (x, y) the colour n << 20 | x << 10 | y: never black, never
// repeated within or across sheets.
BmpPicture Fixture(int32_t n, int32_t width, int32_t height) {
  BmpPicture picture{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(uint32_t(n) << 20 | uint32_t(x) << 10 | uint32_t(y));
  }
  return picture;
}

class Skin {
public:
  // Writes the named sheets (at their usual size unless given) as 24-bit BMP files.
  void Add(const std::string& stem, std::optional<std::pair<int32_t, int32_t>> size = std::nullopt) {
    const auto [w, h] = size ? *size : kUsualSizes.at(stem);
    const int32_t n = static_cast<int32_t>(sheets_.size()) + 1;
    sheets_[stem] = Fixture(n, w, h);
    test::WriteBytes(dir_ / (stem + ".bmp"), test::WriteBmp(sheets_[stem]));
  }
  void AddAll() {
    for (const auto& [stem, size] : kUsualSizes) Add(stem);
  }

  // The sheet's pixel, as the window must show it.
  uint32_t At(const std::string& stem, int32_t x, int32_t y) const { return sheets_.at(stem).At(x, y) & 0xFFFFFF; }

  ClassicSummary Convert(const std::string& title = "Ab") {
    fs::create_directories(dir_ / "classic");
    return ConvertClassic(FolderSource::Open(dir_.Path().string()), OutputFolder::Open((dir_ / "classic").string()),
                          title);
  }

  test::DecodedPng Window(const std::string& name) const { return test::DecodePngFile(dir_ / "classic" / name); }
  bool Written(const std::string& name) const { return fs::exists(dir_ / "classic" / name); }

private:
  test::TempDir dir_;
  std::map<std::string, BmpPicture> sheets_;
};

struct Probe {
  int32_t x, y;          // in the window
  std::string stem;      // "" for black
  int32_t sx = 0, sy = 0;  // in the sheet
};

void ExpectProbes(const Skin& skin, const test::DecodedPng& window, const std::vector<Probe>& probes) {
  ASSERT_EQ(window.width, 275u);
  ASSERT_EQ(window.height, 116u);
  for (const Probe& p : probes) {
    const uint32_t expected = p.stem.empty() ? 0 : skin.At(p.stem, p.sx, p.sy);
    EXPECT_EQ(window.Rgb(p.x, p.y), expected) << "window " << p.x << "," << p.y << " from " << p.stem << " " << p.sx << ","
                                              << p.sy;
  }
}

TEST(WindowImage, MainWindowOfACompleteSkin) {
  Skin skin;
  skin.AddAll();
  const ClassicSummary summary = skin.Convert("Ab");
  EXPECT_TRUE(summary.has_main_window);
  ExpectProbes(skin, skin.Window("window-main.png"),
               {
                   {0, 20, "main", 0, 20},
                   {265, 27, "main", 265, 27},        // right of the title box
                   {130, 88, "main", 130, 88},        // between next and eject
                   {0, 0, "titlebar", 27, 0},          // active title bar
                   {274, 13, "titlebar", 301, 13},
                   {10, 22, "titlebar", 304, 0},       // clutter bar
                   {17, 64, "titlebar", 311, 42},
                   {26, 28, "playpaus", 18, 0},        // stopped
                   {34, 36, "playpaus", 26, 8},
                   {111, 27, "text", 0, 0},            // 'A' folded to 'a'
                   {116, 27, "text", 5, 0},            // 'b'
                   {121, 27, "text", 150, 0},          // padded with spaces
                   {264, 32, "text", 153, 5},          // the last cell's fourth column
                   {212, 41, "monoster", 29, 12},      // mono off
                   {239, 41, "monoster", 0, 12},       // stereo off
                   {107, 57, "volume", 0, 315},        // frame 21
                   {146, 58, "volume", 39, 316},
                   {147, 58, "volume", 15, 422},       // thumb at 78
                   {160, 68, "volume", 28, 432},
                   {177, 57, "balance", 9, 0},         // frame 0
                   {189, 58, "balance", 15, 422},      // thumb at the centre
                   {219, 58, "shufrep", 0, 73},        // EQ on
                   {242, 58, "shufrep", 23, 73},       // PL on
                   {16, 72, "posbar", 0, 0},
                   {263, 81, "posbar", 247, 9},
                   {16, 88, "cbuttons", 0, 0},
                   {39, 88, "cbuttons", 23, 0},
                   {85, 105, "cbuttons", 69, 17},
                   {129, 88, "cbuttons", 113, 0},      // next shows 22 of its 23 columns
                   {136, 89, "cbuttons", 114, 0},
                   {164, 89, "shufrep", 28, 0},
                   {209, 89, "shufrep", 73, 0},
                   {210, 89, "shufrep", 0, 0},         // repeat over shuffle's last column
                   {237, 103, "shufrep", 27, 14},
               });
}

TEST(WindowImage, MissingAndSmallSheetsLeaveWhatLiesBeneath) {
  Skin skin;
  // No main.bmp: black beneath. A narrow title bar sheet draws only its part; volume.bmp without
  // its thumb rows leaves the track; no balance.bmp: the volume pieces.
  skin.Add("titlebar", std::pair{100, 20});
  skin.Add("volume", std::pair{68, 420});
  skin.Add("cbuttons", std::pair{50, 36});
  skin.Convert();
  ExpectProbes(skin, skin.Window("window-main.png"),
               {
                   {0, 50, ""},
                   {0, 0, "titlebar", 27, 0},
                   {72, 13, "titlebar", 99, 13},
                   {73, 0, ""},                         // past the sheet's right edge
                   {10, 22, ""},                        // the clutter bar lies outside the sheet
                   {107, 57, "volume", 0, 315},
                   {147, 58, "volume", 40, 316},        // no thumb: the track shows
                   {177, 57, "volume", 0, 0},           // balance frame 0 from volume.png
                   {189, 58, "volume", 12, 1},          // balance thumb outside the sheet: track
                   {214, 69, "volume", 37, 12},
                   {215, 57, ""},
                   {16, 88, "cbuttons", 0, 0},
                   {61, 88, "cbuttons", 45, 0},
                   {65, 88, "cbuttons", 49, 0},         // pause: 4 of its columns inside the sheet
                   {66, 88, ""},
                   {111, 27, ""},                       // no text.bmp
               });
  EXPECT_FALSE(skin.Written("window-equalizer.png"));
}

// Extra pixels of a larger sheet are never drawn; the sheet itself is written whole.
TEST(WindowImage, LargerSheetsDrawTheirUsualPart) {
  Skin skin;
  skin.Add("main", std::pair{300, 153});
  skin.Add("posbar", std::pair{400, 30});
  const ClassicSummary summary = skin.Convert();
  ExpectProbes(skin, skin.Window("window-main.png"),
               {
                   {274, 115, "main", 274, 115},
                   {16, 72, "posbar", 0, 0},
                   {263, 81, "posbar", 247, 9},
                   {16, 82, "main", 16, 82},
               });
  const test::DecodedPng sheet = skin.Window("main.png");
  ASSERT_EQ(sheet.width, 300u);
  ASSERT_EQ(sheet.height, 153u);
  EXPECT_EQ(sheet.Rgb(299, 152), skin.At("main", 299, 152));
  ASSERT_EQ(summary.sheets.size(), 2u);
  EXPECT_EQ(summary.sheets[0].width, 300);
  EXPECT_EQ(summary.sheets[1].height, 30);
}

TEST(WindowImage, EqualizerWindowOfACompleteSkin) {
  Skin skin;
  skin.AddAll();
  skin.Convert();
  ExpectProbes(skin, skin.Window("window-equalizer.png"),
               {
                   {0, 20, "eqmain", 0, 20},
                   {0, 0, "eqmain", 0, 149},          // title not focused
                   {274, 13, "eqmain", 274, 162},
                   {14, 18, "eqmain", 69, 119},       // EQ on
                   {40, 18, "eqmain", 36, 119},       // auto off
                   {86, 17, "eqmain", 0, 294},        // graph background
                   {100, 20, "eqmain", 14, 297},
                   {86, 26, "eqmain", 0, 314},        // preamp line at 50
                   {87, 26, "eqmain", 1, 314},
                   {88, 26, "eqmain", 115, 303},      // flat curve in the colour of row 9
                   {196, 26, "eqmain", 115, 303},
                   {197, 26, "eqmain", 111, 314},
                   {88, 25, "eqmain", 2, 302},
                   {217, 18, "eqmain", 224, 164},     // presets
                   {21, 38, "eqmain", 13, 229},       // preamp track, frame 14
                   {22, 62, "eqmain", 14, 253},
                   {22, 63, "eqmain", 0, 164},        // preamp thumb at 50
                   {32, 73, "eqmain", 10, 174},
                   {78, 38, "eqmain", 13, 229},
                   {240, 100, "eqmain", 13, 291},
                   {241, 63, "eqmain", 0, 164},
                   {79 + 18 * 4, 63, "eqmain", 0, 164},
               });
}

TEST(WindowImage, EqualizerSheetWithoutGraphRows) {
  Skin skin;
  skin.Add("eqmain", std::pair{275, 294});
  skin.Convert();
  ExpectProbes(skin, skin.Window("window-equalizer.png"),
               {
                   {86, 17, "eqmain", 86, 17},  // no graph, no preamp line, no curve: the background
                   {88, 26, "eqmain", 88, 26},
                   {22, 63, "eqmain", 0, 164},
               });
  EXPECT_FALSE(skin.Written("window-main.png"));
}

TEST(WindowImage, TitleFoldsAndCutsAtThirtyOneCells) {
  Skin skin;
  skin.Add("text");
  // 'É' -> e, 'Ö' its own cell, '<' -> '[', '~' has no cell: space; the 32nd character is cut.
  skin.Convert("\xC3\x89\xC3\x96<~" + std::string(27, 'x') + "z");
  const test::DecodedPng window = skin.Window("window-main.png");
  ExpectProbes(skin, window,
               {
                   {111, 27, "text", 20, 0},
                   {116, 27, "text", 5, 12},
                   {121, 27, "text", 110, 6},
                   {126, 27, "text", 150, 0},
                   {261, 27, "text", 115, 0},  // cell 30: 'x'
                   {265, 27, ""},
                   {110, 27, ""},
               });
}

TEST(ResponseCurve, PassesThroughTheBandsAndKeepsStraightLinesStraight) {
  std::array<int32_t, 10> values{};
  values.fill(50);
  for (int32_t y : ResponseCurve(values)) EXPECT_EQ(y, 9);
  values.fill(100);
  for (int32_t y : ResponseCurve(values)) EXPECT_EQ(y, 0);
  values.fill(0);
  for (int32_t y : ResponseCurve(values)) EXPECT_EQ(y, 18);
  // Bands on a straight line (rows 18, 16, ... 0): the natural spline is that line.
  values = {0, 11, 22, 33, 44, 55, 66, 77, 88, 99};
  const auto rows = ResponseCurve(values);
  for (int32_t c = 0; c < 109; ++c) {
    if (c % 6 == 3) continue;  // exactly half way between rows: rounding of the last bit
    EXPECT_EQ(rows[c], (18 * 6 - c + 3) / 6) << c;
  }
  // A curve through uneven bands meets each band exactly and stays inside the graph.
  values = {100, 0, 100, 0, 50, 50, 20, 80, 0, 100};
  const auto uneven = ResponseCurve(values);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(uneven[12 * i], (36 * (100 - values[i]) + 100) / 200) << i;
  for (int32_t y : uneven) {
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 18);
  }
}

}  // namespace
}  // namespace skinslice::classic::classic_window_image_test
