// Pictures for the sample skin: an RGB canvas, saturated colours by hue, and the plain 24-bit BMP
// files the sheets are written as (14-byte file header, 40-byte info header, rows bottom first,
// each padded to a multiple of 4 bytes). Standard C++ only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sample {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline Rgb Shade(Rgb c, int dr, int dg, int db) {
  const auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  return {clamp(c.r + dr), clamp(c.g + dg), clamp(c.b + db)};
}

inline Rgb Lighter(Rgb c, int amount) { return Shade(c, amount, amount, amount); }

// Linear blend from a (t = 0) to b (t = 1), t given as num / den.
inline Rgb Blend(Rgb a, Rgb b, int num, int den) {
  const auto mix = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * (den - num) + y * num) / den); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

class Canvas {
public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Rgb c) { pixels_[Index(x, y)] = c; }

private:
  size_t Index(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::logic_error("pixel outside the canvas");
    return static_cast<size_t>(y * width_ + x);
  }

  int width_, height_;
  std::vector<Rgb> pixels_;
};

// ---- BMP output

inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

inline std::vector<uint8_t> EncodeBmp24(const Canvas& canvas) {
  const uint32_t stride = (static_cast<uint32_t>(canvas.Width()) * 3 + 3) / 4 * 4;
  const uint32_t image_size = stride * static_cast<uint32_t>(canvas.Height());
  constexpr uint32_t kHeadersSize = 14 + 40;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutU32(out, kHeadersSize + image_size);
  PutU32(out, 0);  // two reserved words
  PutU32(out, kHeadersSize);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(canvas.Width()));
  PutU32(out, static_cast<uint32_t>(canvas.Height()));  // positive: bottom row first
  PutU16(out, 1);                                       // planes
  PutU16(out, 24);                                      // bits per pixel
  PutU32(out, 0);                                       // no compression
  PutU32(out, image_size);
  PutU32(out, 2835);  // 72 dots per inch, both ways
  PutU32(out, 2835);
  PutU32(out, 0);  // colours used
  PutU32(out, 0);  // colours important
  for (int y = canvas.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Rgb c = canvas.At(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (uint32_t pad = static_cast<uint32_t>(canvas.Width()) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A saturated colour of the given hue (degrees): never black, white or grey, and never the
// checker of the gaps.
inline Rgb HueColour(int hue) {
  hue = ((hue % 360) + 360) % 360;
  const int sector = hue / 60, rise = (hue % 60) * 170 / 60;
  const uint8_t hi = 240, lo = 70;
  const auto up = static_cast<uint8_t>(lo + rise), down = static_cast<uint8_t>(hi - rise);
  switch (sector) {
    case 0: return {hi, up, lo};
    case 1: return {down, hi, lo};
    case 2: return {lo, hi, up};
    case 3: return {lo, down, hi};
    case 4: return {up, lo, hi};
    default: return {hi, lo, down};
  }
}

// Gaps between cells: a magenta checker that no piece or sprite uses.
inline Rgb GapColour(int x, int y) { return (x + y) % 2 == 0 ? Rgb{255, 0, 255} : Rgb{90, 0, 90}; }

// A canvas of width x height filled with the gap checker, for cells to be drawn on.
inline Canvas GapCanvas(int width, int height) {
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) canvas.Set(x, y, GapColour(x, y));
  }
  return canvas;
}

}  // namespace sample
