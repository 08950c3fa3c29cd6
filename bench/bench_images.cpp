/*
 * Builds synthetic test pictures by writing 32-bit pixels straight into a bitmap's rows.
 * MakeBenchImage sizes the bitmap, then hands it to one of three painters, each of which writes
 * every pixel, so nothing depends on what the memory held before. The flat and noisy painters each
 * start their own generator from a fixed seed and share no state, so one picture never alters
 * another. Within a painter the order of random draws shapes the picture: an added or moved draw
 * changes everything after it.
 */
#include "bench_images.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace skinslice::bench {
namespace {

// xorshift64*: small, fast and the same on every machine.
class Random {
public:
  // The seed must not be 0: shifts and xors keep a zero state at zero, and every draw would then
  // be 0.
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1DULL) >> 32);
  }
  // Yields 0 to bound - 1; bound must not be 0, as it is the divisor.
  uint32_t Below(uint32_t bound) { return Next() % bound; }

private:
  uint64_t state_;
};

uint32_t Rgb(int red, int green, int blue) {
  auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (clamp(red) << 16) | (clamp(green) << 8) | clamp(blue);
}

// Each channel saturates on its own in Rgb instead of borrowing from its neighbour: 0x1F3F5F with
// -40 gives 0x001737, red stopping at 0.
uint32_t Shade(uint32_t colour, int delta) {
  return Rgb(static_cast<int>((colour >> 16) & 0xFF) + delta, static_cast<int>((colour >> 8) & 0xFF) + delta,
             static_cast<int>(colour & 0xFF) + delta);
}

class Canvas {
public:
  explicit Canvas(TBitmap& bitmap) : bitmap_(bitmap) {}

  // Fills [left, right) × [top, bottom), clipped to the bitmap.
  void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, bitmap_.Width());
    bottom = std::min(bottom, bitmap_.Height());
    // A span wholly outside the bitmap ends up reversed here, and std::fill must not get a
    // reversed range. Rows need no such test, since the loop simply does not run.
    if (left >= right) return;
    for (int32_t y = top; y < bottom; ++y) std::fill(bitmap_.ScanLine(y) + left, bitmap_.ScanLine(y) + right, colour);
  }

  void Put(int32_t x, int32_t y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < bitmap_.Width() && y < bitmap_.Height()) bitmap_.ScanLine(y)[x] = colour;
  }

private:
  TBitmap& bitmap_;
};

// Panels of a few colours, each with a light top-left and a dark bottom-right edge; some hold
// a line of 5 × 7 glyphs, as the title bars and buttons of a skin do.
void DrawFlat(TBitmap& bitmap) {
  constexpr std::array<uint32_t, 8> kPalette = {0x2B2B3A, 0x4A4A5A, 0x6E7B8B, 0x1F3F5F,
                                                0xBDBDBD, 0x808080, 0x39506B, 0xD0C8A0};
  Random random(0x5EED0001);
  Canvas canvas(bitmap);
  canvas.Fill(0, 0, bitmap.Width(), bitmap.Height(), 0x101018);
  for (int32_t top = 0; top < bitmap.Height();) {
    const auto row_height = static_cast<int32_t>(14 + random.Below(48));
    for (int32_t left = 0; left < bitmap.Width();) {
      const auto panel_width = static_cast<int32_t>(24 + random.Below(180));
      // The panel stops one pixel short of its cell, so the background shows as a dark line
      // between neighbours.
      const int32_t right = left + panel_width - 1, bottom = top + row_height - 1;
      const uint32_t colour = kPalette[random.Below(kPalette.size())];
      canvas.Fill(left, top, right, bottom, colour);
      canvas.Fill(left, top, right, top + 1, Shade(colour, 40));
      canvas.Fill(left, top, left + 1, bottom, Shade(colour, 40));
      // Drawn after the light edges, the dark ones win the two shared corners, top right and
      // bottom left.
      canvas.Fill(left, bottom - 1, right, bottom, Shade(colour, -40));
      canvas.Fill(right - 1, top, right, bottom, Shade(colour, -40));
      if (random.Below(3) == 0 && row_height >= 11) {
        const uint32_t ink = kPalette[random.Below(kPalette.size())];
        // This is the glyphs' top row, centring 7 rows in the panel: a row height of 20 starts
        // them 6 below top.
        const int32_t baseline = top + (row_height - 7) / 2;
        for (int32_t x = left + 3; x + 5 < right - 2; x += 6) {
          const uint32_t glyph = random.Next();
          for (int bit = 0; bit < 32; ++bit) {
            // Five bits make a row, lowest bit leftmost. Bit 31 lands in column 1 of row 6, so the
            // last row has at most two pixels.
            if ((glyph >> bit) & 1) canvas.Put(x + bit % 5, baseline + bit / 5, ink);
          }
        }
      }
      left += panel_width;
    }
    top += row_height;
  }
}

void DrawGradient(TBitmap& bitmap) {
  // Dividing by size - 1 makes the last column or row reach 255; the minimum of 1 avoids division
  // by zero on a one-pixel side.
  const int32_t w = std::max(bitmap.Width() - 1, 1), h = std::max(bitmap.Height() - 1, 1);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const int64_t red = int64_t{x} * 255 / w, green = int64_t{y} * 255 / h;
      const int64_t blue = (int64_t{x} + y) * 255 / (int64_t{w} + h);
      row[x] = Rgb(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue));
    }
  }
}

// Soft shapes (low-frequency waves, different in each channel) with noise of ±16 on every sample.
void DrawNoisy(TBitmap& bitmap) {
  Random random(0x5EED0003);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const double base = 60.0 * std::sin(x / 97.0) * std::cos(y / 71.0) + 40.0 * std::sin((x + y) / 53.0);
      // All channels share base, scaled by the cosine of their phase: 1 for red, about 0.27 for
      // green and -0.86 for blue, so blue tends to fall where red rises. The sum can pass 255,
      // which Rgb clamps.
      auto sample = [&](double phase) {
        const int noise = static_cast<int>(random.Below(33)) - 16;
        return static_cast<int>(128.0 + base * std::cos(phase) + 30.0 * std::sin(y / 41.0 + phase)) + noise;
      };
      row[x] = Rgb(sample(0.0), sample(1.3), sample(2.6));
    }
  }
}

}  // namespace

// These names form benchmark labels and are also matched against encode_tall's KIND argument, so
// renaming one changes both.
std::string_view ImageKindName(ImageKind kind) {
  switch (kind) {
    case ImageKind::kFlat:
      return "flat";
    case ImageKind::kGradient:
      return "gradient";
    case ImageKind::kNoisy:
      return "noisy";
  }
  return "?";
}

TBitmap MakeBenchImage(ImageKind kind, int32_t width, int32_t height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  if (bitmap.Empty()) return bitmap;
  switch (kind) {
    case ImageKind::kFlat:
      DrawFlat(bitmap);
      break;
    case ImageKind::kGradient:
      DrawGradient(bitmap);
      break;
    case ImageKind::kNoisy:
      DrawNoisy(bitmap);
      break;
  }
  return bitmap;
}

}  // namespace skinslice::bench
