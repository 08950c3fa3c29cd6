#include "classic_sheets.h"

#include <array>
#include <string>
#include <vector>

#include "sample_bitmap.h"

namespace sample {
namespace {

// How a sprite is painted; most are plain faces, a few look like what they stand for.
enum class Look {
  kFace,         // bevelled face in the sprite's own colour
  kPressed,      // the same, darker and sunk
  kTitle,        // a title bar with a caption band
  kWindow,       // a whole window background with its display boxes
  kLevel,        // a horizontal level bar, filled by the frame's value
  kBalance,      // a bar filled from the middle outwards
  kSlider,       // a vertical track filled from the bottom
  kDigit,        // a seven-segment digit (value in `value`)
  kMinus,        // a digit cell with only the middle bar
  kBlank,        // a digit cell with nothing lit
  kGradient,     // one column of colours, red at the top to blue at the bottom
  kLine,         // a one-pixel line
};

struct Sprite {
  int x, y, w, h;
  Look look = Look::kFace;
  int value = 0;  // frame or digit
  int max = 1;    // highest frame
};

struct Sheet {
  const char* file;
  int width, height;
  int hue;  // where this sheet's colours start on the colour wheel
  std::vector<Sprite> sprites;
};

// The fixed corner marks: white, yellow, cyan and deep pink, none of them a face colour.
constexpr Rgb kMarkTopLeft{255, 255, 255}, kMarkTopRight{255, 255, 0}, kMarkBottomLeft{0, 255, 255},
    kMarkBottomRight{255, 0, 128};

Rgb Bevel(Rgb face, int x, int y, int w, int h, bool sunk) {
  const bool light_edge = x == 0 || y == 0, dark_edge = x == w - 1 || y == h - 1;
  if (light_edge) return Lighter(face, sunk ? -60 : 60);
  if (dark_edge) return Lighter(face, sunk ? 60 : -60);
  // Blue drifts along x so that neighbouring columns differ.
  return Shade(face, 0, 0, (x % 4) * 4);
}

// Seven segments in a 9 x 13 cell: a top, b/c right, d bottom, e/f left, g middle.
bool SegmentLit(int digit, int x, int y) {
  static constexpr std::array<const char*, 10> kSegments = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                                            "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  const std::string lit = kSegments[static_cast<size_t>(digit)];
  const auto on = [&](char s) { return lit.find(s) != std::string::npos; };
  if (y == 1 && x >= 2 && x <= 6) return on('a');
  if (y == 6 && x >= 2 && x <= 6) return on('g');
  if (y == 11 && x >= 2 && x <= 6) return on('d');
  if (x == 7 && y >= 2 && y <= 5) return on('b');
  if (x == 7 && y >= 7 && y <= 10) return on('c');
  if (x == 1 && y >= 2 && y <= 5) return on('f');
  if (x == 1 && y >= 7 && y <= 10) return on('e');
  return false;
}

Rgb SpritePixel(const Sprite& s, Rgb face, int x, int y) {
  switch (s.look) {
    case Look::kFace: return Bevel(face, x, y, s.w, s.h, false);
    case Look::kPressed: return Bevel(Lighter(face, -50), x, y, s.w, s.h, true);
    case Look::kTitle: {
      const Rgb base = Blend(face, Lighter(face, -90), y, std::max(1, s.h - 1));
      const bool band = y >= 4 && y <= 9 && x >= 30 && x < s.w - 40;
      const bool dash = band && y == 7 && x % 6 >= 1 && x % 6 <= 3;
      if (dash) return Rgb{20, 20, 30};
      return band ? Lighter(base, 70) : base;
    }
    case Look::kWindow: {
      const Rgb base = Blend(face, Lighter(face, -60), y, std::max(1, s.h - 1));
      // The main window's display and song-title boxes; the equalizer's graph and slider bay.
      const bool box1 = s.value == 0 ? x >= 22 && x < 102 && y >= 22 && y < 62 : x >= 84 && x < 201 && y >= 15 && y < 38;
      const bool box2 = s.value == 0 ? x >= 109 && x < 267 && y >= 24 && y < 37 : x >= 18 && x < 262 && y >= 36 && y < 104;
      if (box1 || box2) return Shade(Rgb{10, 14, 20}, 0, x % 3, y % 2 * 3);
      return Bevel(base, x, y, s.w, s.h, false);
    }
    case Look::kLevel: {
      const int filled = 2 + (s.w - 4) * (s.value + 1) / (s.max + 1);
      if (y == 0 || y == s.h - 1 || x == 0 || x == s.w - 1) return Lighter(face, -70);
      return x < filled ? Blend(Rgb{40, 220, 60}, Rgb{240, 60, 30}, s.value, s.max) : Rgb{30, 34, 40};
    }
    case Look::kBalance: {
      const int half = s.w / 2, reach = 1 + (half - 2) * s.value / s.max;
      if (y == 0 || y == s.h - 1 || x == 0 || x == s.w - 1) return Lighter(face, -70);
      return std::abs(x - half) <= reach ? Blend(Rgb{40, 220, 60}, Rgb{240, 160, 30}, s.value, s.max)
                                         : Rgb{30, 34, 40};
    }
    case Look::kSlider: {
      const int filled = 1 + (s.h - 3) * s.value / s.max;
      if (x <= 1 || x >= s.w - 2) return Lighter(face, -70);
      return y >= s.h - 1 - filled ? Blend(Rgb{40, 120, 230}, Rgb{230, 230, 60}, s.value, s.max) : Rgb{20, 24, 30};
    }
    case Look::kDigit:
      return SegmentLit(s.value, x, y) ? Rgb{120, 255, 90} : Shade(Rgb{12, 20, 12}, s.value * 3, 0, x % 2 * 4);
    case Look::kMinus:
      return y == 6 && x >= 2 && x <= 6 ? Rgb{120, 255, 90} : Rgb{12, 24, 36};
    case Look::kBlank:
      return Shade(Rgb{12, 24, 36}, 0, 0, x % 2 * 4);
    case Look::kGradient:
      return Blend(Rgb{255, 40, 40}, Rgb{40, 80, 255}, y, std::max(1, s.h - 1));
    case Look::kLine:
      return Shade(face, 0, 0, (x % 4) * 4);
  }
  return face;
}

void DrawSprite(Canvas& canvas, const Sprite& s, Rgb face) {
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      Rgb c = SpritePixel(s, face, x, y);
      const bool corners = s.w >= 3 && s.h >= 3 && s.look != Look::kDigit && s.look != Look::kMinus &&
                           s.look != Look::kBlank;
      if (corners && x == 0 && y == 0) c = kMarkTopLeft;
      if (corners && x == s.w - 1 && y == 0) c = kMarkTopRight;
      if (corners && x == 0 && y == s.h - 1) c = kMarkBottomLeft;
      if (corners && x == s.w - 1 && y == s.h - 1) c = kMarkBottomRight;
      canvas.Set(s.x + x, s.y + y, c);
    }
  }
}

// ---- The sheets: the rectangles of every sprite (the classic layout), drawn in table order, so
// where two rectangles share pixels the later one shows.

std::vector<Sprite> Frames(int count, Look look, int x0, int y0, int w, int h, int dx, int dy, int per_row) {
  std::vector<Sprite> frames;
  for (int k = 0; k < count; ++k) {
    frames.push_back({x0 + dx * (k % per_row), y0 + dy * (k / per_row), w, h, look, k, count - 1});
  }
  return frames;
}

std::vector<Sprite> Join(std::vector<Sprite> a, const std::vector<Sprite>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Look F = Look::kFace, P = Look::kPressed;

std::vector<Sheet> ClassicSheets() {
  std::vector<Sprite> digits = Frames(10, Look::kDigit, 0, 0, 9, 13, 9, 0, 10);
  for (int d = 0; d < 10; ++d) digits[static_cast<size_t>(d)].value = d;
  std::vector<Sprite> thumbs = {{15, 422, 14, 11, F}, {0, 422, 14, 11, P}};
  return {
      {"main.bmp", 275, 116, 210, {{0, 0, 275, 116, Look::kWindow}}},
      {"titlebar.bmp", 344, 87, 220,
       {{27, 0, 275, 14, Look::kTitle},  {27, 15, 275, 14, Look::kTitle}, {27, 29, 275, 14, Look::kTitle},
        {27, 42, 275, 14, Look::kTitle}, {27, 57, 275, 14, Look::kTitle}, {27, 72, 275, 14, Look::kTitle},
        {0, 0, 9, 9, F},    {0, 9, 9, 9, P},     {9, 0, 9, 9, F},     {9, 9, 9, 9, P},    {18, 0, 9, 9, F},
        {18, 9, 9, 9, P},   {0, 18, 9, 9, F},    {9, 18, 9, 9, P},    {0, 27, 9, 9, F},   {9, 27, 9, 9, P},
        {0, 36, 17, 7, F},  {17, 36, 3, 7, F},   {20, 36, 3, 7, F},   {23, 36, 3, 7, F},  {304, 0, 8, 43, F},
        {312, 0, 8, 43, F}, {304, 47, 8, 8, P},  {312, 55, 8, 7, P},  {320, 62, 8, 7, P}, {328, 69, 8, 8, P},
        {336, 77, 8, 7, P}}},
      {"cbuttons.bmp", 136, 36, 30,
       {{0, 0, 23, 18, F},  {0, 18, 23, 18, P},  {23, 0, 23, 18, F}, {23, 18, 23, 18, P},  {46, 0, 23, 18, F},
        {46, 18, 23, 18, P}, {69, 0, 23, 18, F}, {69, 18, 23, 18, P}, {92, 0, 23, 18, F},   {92, 18, 22, 18, P},
        {114, 0, 22, 16, F}, {114, 16, 22, 16, P}}},
      {"shufrep.bmp", 92, 85, 90,
       {{0, 0, 28, 15, F},  {0, 15, 28, 15, P},  {0, 30, 28, 15, F},  {0, 45, 28, 15, P},  {28, 0, 47, 15, F},
        {28, 15, 47, 15, P}, {28, 30, 47, 15, F}, {28, 45, 47, 15, P}, {0, 61, 23, 12, F},  {0, 73, 23, 12, F},
        {46, 61, 23, 12, P}, {46, 73, 23, 12, P}, {23, 61, 23, 12, F}, {23, 73, 23, 12, F}, {69, 61, 23, 12, P},
        {69, 73, 23, 12, P}}},
      {"posbar.bmp", 307, 10, 150, {{0, 0, 248, 10, F}, {248, 0, 29, 10, F}, {278, 0, 29, 10, P}}},
      {"volume.bmp", 68, 433, 120, Join(Frames(28, Look::kLevel, 0, 0, 68, 13, 0, 15, 1), thumbs)},
      {"balance.bmp", 68, 433, 60, Join(Frames(28, Look::kBalance, 9, 0, 38, 13, 0, 15, 1), thumbs)},
      {"monoster.bmp", 58, 24, 300, {{0, 0, 29, 12, F}, {0, 12, 29, 12, P}, {29, 0, 27, 12, F}, {29, 12, 27, 12, P}}},
      {"playpaus.bmp", 42, 9, 330,
       {{0, 0, 9, 9, F}, {9, 0, 9, 9, F}, {18, 0, 9, 9, F}, {36, 0, 3, 9, F}, {39, 0, 3, 9, P}}},
      {"numbers.bmp", 99, 13, 100, digits},
      {"nums_ex.bmp", 108, 13, 100,
       Join(digits, {{90, 0, 9, 13, Look::kBlank}, {99, 0, 9, 13, Look::kMinus}})},
      {"eqmain.bmp", 275, 315, 190,
       Join(Join({{0, 0, 275, 116, Look::kWindow, 1},
                  {0, 116, 9, 9, F},
                  {0, 125, 9, 9, P},
                  {10, 119, 26, 12, F},
                  {69, 119, 26, 12, F},
                  {128, 119, 26, 12, P},
                  {187, 119, 26, 12, P},
                  {36, 119, 32, 12, F},
                  {95, 119, 32, 12, F},
                  {154, 119, 32, 12, P},
                  {213, 119, 32, 12, P},
                  {0, 134, 275, 14, Look::kTitle},
                  {0, 149, 275, 14, Look::kTitle},
                  {0, 164, 11, 11, F},
                  {0, 176, 11, 11, P}},
                 Frames(28, Look::kSlider, 13, 164, 14, 63, 15, 65, 14)),
            {{224, 164, 44, 12, F},
             {224, 176, 44, 12, P},
             {0, 294, 113, 19, F},
             {115, 294, 1, 19, Look::kGradient},
             {0, 314, 113, 1, Look::kLine}})},
      {"eq_ex.bmp", 275, 82, 260,
       {{0, 0, 275, 14, Look::kTitle}, {0, 15, 275, 14, Look::kTitle}, {1, 30, 3, 7, F}, {4, 30, 3, 7, F},
        {7, 30, 3, 7, F},  {11, 30, 3, 7, F},  {14, 30, 3, 7, F},  {17, 30, 3, 7, F},
        {1, 38, 9, 9, P},  {1, 47, 9, 9, P},   {11, 38, 9, 9, F},  {11, 47, 9, 9, P}}},
  };
}

// ---- text.bmp: 5 x 6 cells, 31 columns by 3 rows; a 3 x 5 glyph in each used cell.

struct Glyph {
  int row, col;
  std::array<const char*, 5> rows;
};

const std::vector<Glyph>& Glyphs() {
  static const std::vector<Glyph> glyphs = {
      {0, 0, {".#.", "#.#", "###", "#.#", "#.#"}},  {0, 1, {"##.", "#.#", "##.", "#.#", "##."}},
      {0, 2, {".##", "#..", "#..", "#..", ".##"}},  {0, 3, {"##.", "#.#", "#.#", "#.#", "##."}},
      {0, 4, {"###", "#..", "##.", "#..", "###"}},  {0, 5, {"###", "#..", "##.", "#..", "#.."}},
      {0, 6, {".##", "#..", "#.#", "#.#", ".##"}},  {0, 7, {"#.#", "#.#", "###", "#.#", "#.#"}},
      {0, 8, {"###", ".#.", ".#.", ".#.", "###"}},  {0, 9, {"..#", "..#", "..#", "#.#", ".#."}},
      {0, 10, {"#.#", "#.#", "##.", "#.#", "#.#"}}, {0, 11, {"#..", "#..", "#..", "#..", "###"}},
      {0, 12, {"#.#", "###", "###", "#.#", "#.#"}}, {0, 13, {"##.", "#.#", "#.#", "#.#", "#.#"}},
      {0, 14, {".#.", "#.#", "#.#", "#.#", ".#."}}, {0, 15, {"##.", "#.#", "##.", "#..", "#.."}},
      {0, 16, {".#.", "#.#", "#.#", "##.", ".##"}}, {0, 17, {"##.", "#.#", "##.", "#.#", "#.#"}},
      {0, 18, {".##", "#..", ".#.", "..#", "##."}}, {0, 19, {"###", ".#.", ".#.", ".#.", ".#."}},
      {0, 20, {"#.#", "#.#", "#.#", "#.#", "###"}}, {0, 21, {"#.#", "#.#", "#.#", "#.#", ".#."}},
      {0, 22, {"#.#", "#.#", "###", "###", "#.#"}}, {0, 23, {"#.#", "#.#", ".#.", "#.#", "#.#"}},
      {0, 24, {"#.#", "#.#", ".#.", ".#.", ".#."}}, {0, 25, {"###", "..#", ".#.", "#..", "###"}},
      {0, 26, {"#.#", "#.#", "...", "...", "..."}}, {0, 27, {"###", "#.#", "#.#", "#..", "###"}},
      {0, 30, {"...", "...", "...", "...", "..."}},  // space
      {1, 0, {"###", "#.#", "#.#", "#.#", "###"}},  {1, 1, {".#.", "##.", ".#.", ".#.", "###"}},
      {1, 2, {"##.", "..#", ".#.", "#..", "###"}},  {1, 3, {"##.", "..#", ".#.", "..#", "##."}},
      {1, 4, {"#.#", "#.#", "###", "..#", "..#"}},  {1, 5, {"###", "#..", "##.", "..#", "##."}},
      {1, 6, {".##", "#..", "###", "#.#", "###"}},  {1, 7, {"###", "..#", ".#.", ".#.", ".#."}},
      {1, 8, {"###", "#.#", "###", "#.#", "###"}},  {1, 9, {"###", "#.#", "###", "..#", "##."}},
      {1, 10, {"...", "...", "...", "...", "#.#"}}, {1, 11, {"...", "...", "...", "...", ".#."}},
      {1, 12, {"...", ".#.", "...", ".#.", "..."}}, {1, 13, {".#.", "#..", "#..", "#..", ".#."}},
      {1, 14, {".#.", "..#", "..#", "..#", ".#."}}, {1, 15, {"...", "...", "###", "...", "..."}},
      {1, 16, {".#.", ".#.", "...", "...", "..."}}, {1, 17, {".#.", ".#.", ".#.", "...", ".#."}},
      {1, 18, {"...", "...", "...", "...", "###"}}, {1, 19, {"...", ".#.", "###", ".#.", "..."}},
      {1, 20, {"#..", "#..", ".#.", "..#", "..#"}}, {1, 21, {"..#", "..#", ".#.", "#..", "#.."}},
      {1, 22, {"##.", "#..", "#..", "#..", "##."}}, {1, 23, {".##", "..#", "..#", "..#", ".##"}},
      {1, 24, {".#.", "#.#", "...", "...", "..."}}, {1, 25, {".#.", "#.#", ".#.", "#.#", ".##"}},
      {1, 26, {"#.#", "..#", ".#.", "#..", "#.#"}}, {1, 27, {"...", "...", "...", ".#.", "#.."}},
      {1, 28, {"...", "###", "...", "###", "..."}}, {1, 29, {".##", "##.", ".#.", ".##", "##."}},
      {1, 30, {"#.#", "###", "#.#", "###", "#.#"}},
      {2, 0, {".#.", "...", ".#.", "#.#", "###"}},  {2, 1, {"#.#", "...", ".#.", "#.#", ".#."}},
      {2, 2, {"#.#", ".#.", "#.#", "###", "#.#"}},  {2, 3, {"##.", "..#", ".#.", "...", ".#."}},
      {2, 4, {"#.#", ".#.", "#.#", "...", "..."}},
  };
  return glyphs;
}

Canvas DrawTextSheet() {
  Canvas canvas = GapCanvas(155, 18);
  for (const Glyph& g : Glyphs()) {
    // Each cell has a background of its own, so a glyph taken from the wrong cell shows.
    const int cell = g.row * 31 + g.col;
    const Rgb background = Shade(Rgb{8, 16, 24}, cell % 7 * 3, 0, cell % 5 * 4);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 5; ++x) {
        const bool ink = y < 5 && x >= 1 && x <= 3 && g.rows[static_cast<size_t>(y)][x - 1] == '#';
        canvas.Set(g.col * 5 + x, g.row * 6 + y, ink ? Rgb{90, 255, 120} : background);
      }
    }
  }
  return canvas;
}

// ---- genex.bmp: only its first row's colour pixels are read, at x = 48, 50, ... 90.

Canvas DrawGenexSheet() {
  Canvas canvas = GapCanvas(130, 75);
  for (int i = 0; i < 22; ++i) canvas.Set(48 + 2 * i, 0, HueColour(i * 47));
  DrawSprite(canvas, Sprite{0, 0, 47, 15, Look::kFace}, Rgb{120, 130, 150});
  DrawSprite(canvas, Sprite{0, 16, 47, 15, Look::kPressed}, Rgb{120, 130, 150});
  return canvas;
}

Canvas DrawSheet(const Sheet& sheet) {
  Canvas canvas = GapCanvas(sheet.width, sheet.height);
  for (size_t i = 0; i < sheet.sprites.size(); ++i) {
    // Hues far apart for neighbours in the table.
    const Rgb face = HueColour(sheet.hue + static_cast<int>(i) * 137);
    DrawSprite(canvas, sheet.sprites[i], Blend(face, Rgb{96, 96, 110}, 1, 3));
  }
  return canvas;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// 24 colours and one line that is not a colour: the colours after it move up one place.
const char kVisColors[] =
    "0,0,0 // background\r\n"
    "40,44,52 // grid dots\r\n"
    "255,60,40\r\n255,90,40\r\n255,120,40\r\n250,150,40\r\n"
    "not a colour\r\n"
    "240,180,40\r\n230,200,40\r\n210,220,40\r\n"
    "180,230,40\r\n150,230,40\r\n120,230,50\r\n 90, 220, 60\r\n70 210 70\r\n60,200,80,\r\n50,180,90\r\n"
    "40,160,100\r\n40,140,110\r\n"
    "255,255,255 // oscilloscope\r\n220,220,230\r\n190,190,200\r\n160,160,170\r\n130,130,140\r\n"
    "200,200,90 // peaks\r\n";

// Two polygons for the main window: the title bar, and the body below it 3 pixels in from the sides.
const char kRegion[] =
    "; Shape of the sample skin's main window\r\n"
    "[Normal]\r\n"
    "NumPoints=4,4\r\n"
    "PointList=0,0 275,0 275,14 0,14, 3,14 272,14 272,113 3,113\r\n";

}  // namespace

void WriteClassicFiles(const std::filesystem::path& folder) {
  for (const Sheet& sheet : ClassicSheets()) WriteFile(folder / sheet.file, EncodeBmp24(DrawSheet(sheet)));
  WriteFile(folder / "text.bmp", EncodeBmp24(DrawTextSheet()));
  WriteFile(folder / "genex.bmp", EncodeBmp24(DrawGenexSheet()));
  WriteFile(folder / "viscolor.txt", Bytes(kVisColors));
  WriteFile(folder / "region.txt", Bytes(kRegion));
}

}  // namespace sample
