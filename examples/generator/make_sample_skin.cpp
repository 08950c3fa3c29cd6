// Draws the sample skin that ships with the project: the five sheet bitmaps (plain 24-bit BMP
// files, bottom row first) and pledit.txt, and the classic windows' files (classic_sheets.cpp),
// written into the folder given as the only argument.
//
// The pictures are made for checking a conversion by eye and by test: every piece of every
// layout is a recognisable part of a window frame, tinted by its index and outlined in a colour
// of its own, so a wrong rectangle shows at once; the lines between cells are a checker pattern
// that no cell uses. The gen sheet carries a 26-letter pixel font in two rows. The output depends
// on nothing but this file: running it twice gives the same bytes.
//
// Standard C++ only, on purpose: the sample must not depend on the code it is used to test.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sample_bitmap.h"
#include "classic_sheets.h"

namespace {

using sample::Blend;
using sample::Canvas;
using sample::EncodeBmp24;
using sample::HueColour;
using sample::Lighter;
using sample::Rgb;
using sample::Shade;
using sample::WriteFile;

// ---- Layouts: the rectangles the converter cuts (right and bottom exclusive), each with the
// part of the window frame it shows.

enum class Part {
  kCornerLeft,    // title bar end with the system menu box
  kCaptionEnd,    // rounded end of the caption band
  kCaption,       // caption band
  kTitleFill,     // title bar with grip lines
  kCornerRight,   // title bar end with the window buttons
  kSideLeft,      // left border
  kSideRight,     // right border (a scroll bar where the sheet has one)
  kBottomLeft,    // bottom bar with a few buttons
  kBottomRight,   // bottom bar with the resize grip
  kBottomFill,    // plain bottom bar
};

struct PieceSpec {
  int left, top, right, bottom;
  Part part;
  bool active;  // active or inactive window (title bars only)
};

constexpr bool A = true, I = false;

const std::vector<PieceSpec> kGenPieces = {
    {0, 0, 25, 20, Part::kCornerLeft, A},     {26, 0, 51, 20, Part::kCaptionEnd, A},
    {52, 0, 77, 20, Part::kCaption, A},       {78, 0, 103, 20, Part::kCaptionEnd, A},
    {104, 0, 129, 20, Part::kTitleFill, A},   {130, 0, 155, 20, Part::kCornerRight, A},
    {0, 21, 25, 41, Part::kCornerLeft, I},    {26, 21, 51, 41, Part::kCaptionEnd, I},
    {52, 21, 77, 41, Part::kCaption, I},      {78, 21, 103, 41, Part::kCaptionEnd, I},
    {104, 21, 129, 41, Part::kTitleFill, I},  {130, 21, 155, 41, Part::kCornerRight, I},
    {0, 42, 125, 56, Part::kBottomLeft, A},   {0, 57, 125, 71, Part::kBottomRight, A},
    {127, 72, 152, 86, Part::kBottomFill, A}, {127, 42, 138, 71, Part::kSideLeft, A},
    {139, 42, 147, 71, Part::kSideRight, A},  {158, 42, 169, 66, Part::kSideLeft, I},
    {170, 42, 178, 66, Part::kSideRight, I},
};

const std::vector<PieceSpec> kPleditPieces = {
    {0, 0, 25, 20, Part::kCornerLeft, A},      {26, 0, 126, 20, Part::kCaption, A},
    {127, 0, 152, 20, Part::kTitleFill, A},    {153, 0, 178, 20, Part::kCornerRight, A},
    {0, 21, 25, 41, Part::kCornerLeft, I},     {26, 21, 126, 41, Part::kCaption, I},
    {127, 21, 152, 41, Part::kTitleFill, I},   {153, 21, 178, 41, Part::kCornerRight, I},
    {0, 42, 12, 71, Part::kSideLeft, A},       {31, 42, 51, 71, Part::kSideRight, A},
    {0, 72, 125, 110, Part::kBottomLeft, A},   {126, 72, 276, 110, Part::kBottomRight, A},
    {179, 0, 204, 38, Part::kBottomFill, A},   {205, 0, 280, 38, Part::kBottomLeft, I},
};

const std::vector<PieceSpec> kVideoPieces = {
    {0, 0, 25, 20, Part::kCornerLeft, A},      {26, 0, 126, 20, Part::kCaption, A},
    {127, 0, 152, 20, Part::kTitleFill, A},    {153, 0, 178, 20, Part::kCornerRight, A},
    {0, 21, 25, 41, Part::kCornerLeft, I},     {26, 21, 126, 41, Part::kCaption, I},
    {127, 21, 152, 41, Part::kTitleFill, I},   {153, 21, 178, 41, Part::kCornerRight, I},
    {127, 42, 138, 71, Part::kSideLeft, A},    {139, 42, 147, 71, Part::kSideRight, A},
    {0, 42, 125, 80, Part::kBottomLeft, A},    {0, 81, 125, 119, Part::kBottomRight, A},
    {127, 81, 152, 119, Part::kBottomFill, A},
};

const std::vector<PieceSpec> kAvsPieces = {
    {15, 0, 65, 15, Part::kCaption, A},     {66, 0, 80, 15, Part::kTitleFill, A},
    {81, 0, 97, 15, Part::kCornerRight, A}, {0, 16, 7, 188, Part::kSideLeft, A},
    {8, 16, 14, 188, Part::kSideRight, A},  {15, 16, 65, 21, Part::kBottomLeft, A},
    {66, 16, 80, 21, Part::kBottomFill, A}, {81, 16, 97, 21, Part::kBottomRight, A},
};

// The colours one sheet is drawn in; every sheet has its own, so pieces of two sheets differ.
struct SheetStyle {
  Rgb title_active_top, title_active_bottom;
  Rgb title_inactive_top, title_inactive_bottom;
  Rgb frame;    // borders and bottom bars
  Rgb caption;  // caption band
  int hue_offset;
};

// Blue gen, teal pledit, purple video, green mb, orange avs.
const SheetStyle kGenStyle{
    {70, 110, 230}, {20, 40, 130}, {150, 150, 165}, {85, 85, 100}, {96, 104, 120}, {210, 220, 250}, 0};
const SheetStyle kPleditStyle{
    {40, 170, 170}, {10, 80, 90}, {140, 160, 160}, {80, 95, 95}, {80, 112, 112}, {200, 245, 240}, 50};
const SheetStyle kVideoStyle{
    {150, 80, 210}, {60, 20, 110}, {160, 145, 170}, {95, 80, 105}, {110, 96, 124}, {235, 215, 250}, 100};
const SheetStyle kMbStyle{
    {70, 180, 80}, {20, 90, 30}, {150, 165, 150}, {85, 100, 85}, {96, 120, 100}, {215, 245, 215}, 150};
const SheetStyle kAvsStyle{
    {230, 140, 40}, {130, 60, 10}, {170, 160, 150}, {105, 95, 85}, {124, 110, 96}, {250, 230, 200}, 200};


// The outline of piece index: hues far apart for neighbours in the table.
Rgb OutlineColour(const SheetStyle& style, int index) { return HueColour(style.hue_offset + index * 137); }


bool InBox(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// A small raised button: light top-left edge, dark bottom-right edge, mark in the middle.
Rgb ButtonPixel(int x, int y, int size, Rgb face, bool cross) {
  if (x == 0 || y == 0) return Lighter(face, 60);
  if (x == size - 1 || y == size - 1) return Lighter(face, -70);
  const bool mark = cross ? (x == y || x + y == size - 1) : (y == size - 3 && x >= 2 && x <= size - 3);
  return mark ? Rgb{20, 20, 30} : face;
}

Rgb TitlePixel(const SheetStyle& style, const PieceSpec& p, int x, int y, int w, int h) {
  const Rgb top = p.active ? style.title_active_top : style.title_inactive_top;
  const Rgb bottom = p.active ? style.title_active_bottom : style.title_inactive_bottom;
  const Rgb base = Blend(top, bottom, y, std::max(1, h - 1));
  const Rgb caption = p.active ? style.caption : Blend(style.caption, bottom, 1, 2);
  const int band_top = h / 4, band_bottom = h - h / 4;
  switch (p.part) {
    case Part::kCornerLeft:
      if (InBox(x, y, 4, h / 2 - 4, 12, h / 2 + 4)) return ButtonPixel(x - 4, y - (h / 2 - 4), 8, caption, false);
      return base;
    case Part::kCaptionEnd:
      // Rounded end: the band narrows towards the middle of the piece.
      if (y >= band_top && y < band_bottom && x >= 3 + std::abs(y - h / 2) / 2 && x < w - 3 - std::abs(y - h / 2) / 2)
        return Blend(caption, base, std::abs(y - h / 2), h);
      return base;
    case Part::kCaption:
      if (y >= band_top && y < band_bottom) {
        // A few dark "text" dashes in the band, so the caption reads as a caption.
        const bool text = y == h / 2 && x % 7 >= 2 && x % 7 <= 5 && x > 4 && x < w - 4;
        return text ? Rgb{30, 30, 40} : Blend(caption, base, y - band_top, 2 * h);
      }
      return base;
    case Part::kTitleFill:
      if (y >= band_top && y < band_bottom && y % 2 == 0) return Lighter(base, 50);
      return base;
    case Part::kCornerRight: {
      // The close button at the end, and a minimise button beside it where there is room.
      const int size = std::min(8, h - 4), y0 = (h - size) / 2;
      const int close_x = w - 3 - size, minimise_x = close_x - size - 1;
      if (InBox(x, y, close_x, y0, close_x + size, y0 + size)) {
        return ButtonPixel(x - close_x, y - y0, size, caption, true);
      }
      if (minimise_x >= 3 && InBox(x, y, minimise_x, y0, minimise_x + size, y0 + size))
        return ButtonPixel(x - minimise_x, y - y0, size, caption, false);
      return base;
    }
    default:
      return base;
  }
}

Rgb FramePixel(const SheetStyle& style, const PieceSpec& p, int x, int y, int w, int h) {
  const Rgb frame = p.active ? style.frame : Lighter(style.frame, 30);
  switch (p.part) {
    case Part::kSideLeft: {
      // Bevel: light on the outer edge, dark on the inner edge.
      const int span = std::max(1, w - 1);
      return Shade(frame, 40 - x * 80 / span, 40 - x * 80 / span, 40 - x * 60 / span);
    }
    case Part::kSideRight: {
      if (w >= 12 && x >= 3 && x < w - 3) {
        // A scroll bar: trough with a thumb.
        const bool thumb = y >= h / 3 && y < h / 3 + std::max(4, h / 4);
        return thumb ? Lighter(style.caption, -40) : Lighter(frame, -40);
      }
      const int span = std::max(1, w - 1);
      return Shade(frame, x * 60 / span - 30, x * 60 / span - 30, x * 40 / span - 20);
    }
    case Part::kBottomLeft: {
      const int size = std::min(10, h - 3);
      if (size >= 6) {
        const int y0 = (h - size) / 2;
        for (int b = 0; b < 5; ++b) {
          const int x0 = 4 + b * (size + 2);
          if (x0 + size >= w - 2) break;
          if (InBox(x, y, x0, y0, x0 + size, y0 + size)) {
            return ButtonPixel(x - x0, y - y0, size, style.caption, b % 2 == 1);
          }
        }
      }
      return Blend(Lighter(frame, 30), Lighter(frame, -30), y, std::max(1, h - 1));
    }
    case Part::kBottomRight: {
      // Resize grip: diagonal lines in the lower right corner.
      const int dx = w - 1 - x, dy = h - 1 - y;
      if (dx + dy < std::min(w, h) - 1 && (dx + dy) % 3 == 0 && dx > 0 && dy > 0) return Lighter(frame, 90);
      return Blend(Lighter(frame, 30), Lighter(frame, -30), y, std::max(1, h - 1));
    }
    case Part::kBottomFill:
    default:
      if (y % 4 == 2) return Lighter(frame, -25);
      return Blend(Lighter(frame, 30), Lighter(frame, -30), y, std::max(1, h - 1));
  }
}

bool IsTitlePart(Part part) {
  return part == Part::kCornerLeft || part == Part::kCaptionEnd || part == Part::kCaption || part == Part::kTitleFill ||
         part == Part::kCornerRight;
}

void DrawPiece(Canvas& canvas, const SheetStyle& style, const PieceSpec& p, int index) {
  const int w = p.right - p.left, h = p.bottom - p.top;
  const Rgb outline = OutlineColour(style, index);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb c;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
        c = outline;
      } else {
        c = IsTitlePart(p.part) ? TitlePixel(style, p, x, y, w, h) : FramePixel(style, p, x, y, w, h);
        // Tint by index, and let blue drift a little along x, so that no two pieces and no two
        // neighbouring columns of a piece look the same to a test.
        c = Shade(c, (index % 5) * 5 - 10, (index % 3) * 6 - 6, (x % 4) * 3);
      }
      canvas.Set(p.left + x, p.top + y, c);
    }
  }
}

// ---- The title font: 26 lower-case letters, 7 rows each ('#' ink, '.' background), widths
// from 1 (i) to 5 (m, w) so the converter's width measurement has something to measure.

const std::vector<std::vector<std::string>> kFont = {
    {"....", "....", ".###", "#..#", "#..#", ".###", "...."},      // a
    {"#...", "#...", "###.", "#..#", "#..#", "###.", "...."},      // b
    {"...", "...", ".##", "#..", "#..", ".##", "..."},             // c
    {"...#", "...#", ".###", "#..#", "#..#", ".###", "...."},      // d
    {"....", "....", ".##.", "####", "#...", ".###", "...."},      // e
    {".##", "#..", "###", "#..", "#..", "#..", "..."},             // f
    {"....", "....", ".###", "#..#", ".###", "...#", "###."},      // g
    {"#...", "#...", "###.", "#..#", "#..#", "#..#", "...."},      // h
    {"#", ".", "#", "#", "#", "#", "."},                           // i
    {".#", "..", ".#", ".#", ".#", ".#", "#."},                    // j
    {"#...", "#...", "#..#", "#.#.", "###.", "#..#", "...."},      // k
    {"#.", "#.", "#.", "#.", "#.", ".#", ".."},                    // l
    {".....", ".....", "####.", "#.#.#", "#.#.#", "#.#.#", "....."},  // m
    {"....", "....", "###.", "#..#", "#..#", "#..#", "...."},      // n
    {"....", "....", ".##.", "#..#", "#..#", ".##.", "...."},      // o
    {"....", "....", "###.", "#..#", "###.", "#...", "#..."},      // p
    {"....", "....", ".###", "#..#", ".###", "...#", "...#"},      // q
    {"...", "...", "#.#", "##.", "#..", "#..", "..."},             // r
    {"....", "....", ".###", "##..", "..##", "###.", "...."},      // s
    {".#.", ".#.", "###", ".#.", ".#.", "..#", "..."},             // t
    {"....", "....", "#..#", "#..#", "#..#", ".###", "...."},      // u
    {"...", "...", "#.#", "#.#", "#.#", ".#.", "..."},             // v
    {".....", ".....", "#...#", "#.#.#", "#.#.#", ".#.#.", "....."},  // w
    {"...", "...", "#.#", ".#.", ".#.", "#.#", "..."},             // x
    {"....", "....", "#..#", "#..#", ".###", "...#", "###."},      // y
    {"....", "....", "####", "..#.", ".#..", "####", "...."},      // z
};

struct LetterRowStyle {
  int top;
  Rgb separator;             // column 0 and the column after every letter
  Rgb ink;
  Rgb background;            // of letter 0; later letters drift from it
};

// Active letters: light ink on blue; inactive letters: grey ink on grey.
const LetterRowStyle kActiveLetters{88, {0, 255, 255}, {255, 250, 200}, {20, 40, 110}};
const LetterRowStyle kInactiveLetters{96, {255, 128, 0}, {190, 190, 180}, {70, 70, 80}};

void DrawLetterRow(Canvas& canvas, const LetterRowStyle& style) {
  const auto separator_column = [&](int x) {
    for (int y = 0; y < 7; ++y) canvas.Set(x, style.top + y, style.separator);
  };
  separator_column(0);
  int x0 = 1;
  for (size_t i = 0; i < kFont.size(); ++i) {
    const int letter = static_cast<int>(i);
    // Each letter's cell has its own background, so a letter cut one column off shows.
    const Rgb background = Shade(style.background, letter * 2, letter * 3 % 20, -letter);
    const Rgb ink = Shade(style.ink, 0, -letter, letter % 4 * -8);
    const auto& glyph = kFont[i];
    const int width = static_cast<int>(glyph[0].size());
    for (int y = 0; y < 7; ++y) {
      if (static_cast<int>(glyph[static_cast<size_t>(y)].size()) != width) throw std::logic_error("ragged glyph");
      for (int x = 0; x < width; ++x) {
        const Rgb c = glyph[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? ink : background;
        // The scan finds letters by the separator colour in the row's first line alone.
        if (y == 0 && c == style.separator) throw std::logic_error("letter pixel looks like a separator");
        canvas.Set(x0 + x, style.top + y, c);
      }
    }
    separator_column(x0 + width);
    x0 += width + 1;
  }
}

// ---- Sheets

Canvas DrawSheet(int width, int height, const SheetStyle& style, const std::vector<PieceSpec>& pieces) {
  Canvas canvas = sample::GapCanvas(width, height);
  for (size_t i = 0; i < pieces.size(); ++i) DrawPiece(canvas, style, pieces[i], static_cast<int>(i));
  return canvas;
}

Canvas DrawGenSheet() {
  Canvas canvas = DrawSheet(194, 109, kGenStyle, kGenPieces);
  DrawLetterRow(canvas, kActiveLetters);
  DrawLetterRow(canvas, kInactiveLetters);
  return canvas;
}

// CR LF line ends, as skins made on their home platform have them.
const char kPleditText[] =
    "; Playlist colours of the sample skin\r\n"
    "[Text]\r\n"
    "Normal=#00FF00\r\n"
    "Current=#FFFFFF\r\n"
    "NormalBG=#000000\r\n"
    "SelectedBG=#0000C6\r\n"
    "Font=DejaVu Sans Condensed\r\n";

void MakeSampleSkin(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  WriteFile(folder / "gen.bmp", EncodeBmp24(DrawGenSheet()));
  WriteFile(folder / "pledit.bmp", EncodeBmp24(DrawSheet(280, 186, kPleditStyle, kPleditPieces)));
  WriteFile(folder / "video.bmp", EncodeBmp24(DrawSheet(233, 119, kVideoStyle, kVideoPieces)));
  WriteFile(folder / "mb.bmp", EncodeBmp24(DrawSheet(233, 119, kMbStyle, kVideoPieces)));
  WriteFile(folder / "avs.bmp", EncodeBmp24(DrawSheet(97, 188, kAvsStyle, kAvsPieces)));
  const std::string text = kPleditText;
  WriteFile(folder / "pledit.txt", std::vector<uint8_t>(text.begin(), text.end()));
  sample::WriteClassicFiles(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_skin FOLDER\n";
    return 2;
  }
  try {
    MakeSampleSkin(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "make_sample_skin: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
