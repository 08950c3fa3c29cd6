// Decodes PNG files with libpng: an oracle independent of our writer (test code only).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace skinslice::test {

struct DecodedPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;
  int interlace = 0;
  std::vector<uint8_t> rgb;    // width × height × 3, rows top to bottom
  std::vector<uint8_t> alpha;  // width × height, rows top to bottom; 255 where nothing is transparent

  // 0x00RRGGBB of pixel (x, y).
  uint32_t Rgb(uint32_t x, uint32_t y) const;
  uint8_t Alpha(uint32_t x, uint32_t y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};

// Throws std::runtime_error with libpng's message when the data is not a valid PNG
// (CRC errors included).
DecodedPng DecodePng(const std::vector<uint8_t>& bytes);

// The pixels with their alpha: 0xAARRGGBB per pixel, rows top to bottom (libpng's RGBA output,
// transparency chunks applied).
std::vector<uint32_t> DecodePngArgb(const std::vector<uint8_t>& bytes);
DecodedPng DecodePngFile(const std::filesystem::path& file);

}  // namespace skinslice::test
