#include "support/png_decode.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "support/temp_dir.h"

namespace skinslice::test {

uint32_t DecodedPng::Rgb(uint32_t x, uint32_t y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

namespace {

struct Pixels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bytes;
};

// The whole picture as libpng gives it in the given format; any error of libpng throws.
Pixels ReadPixels(const std::vector<uint8_t>& bytes, png_uint_32 format) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw std::runtime_error(std::string("libpng: ") + image.message);
  }
  image.format = format;
  Pixels pixels{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, pixels.bytes.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("libpng: " + message);
  }
  return pixels;
}

}  // namespace

DecodedPng DecodePng(const std::vector<uint8_t>& bytes) {
  Pixels rgb = ReadPixels(bytes, PNG_FORMAT_RGB);
  DecodedPng decoded;
  decoded.width = rgb.width;
  decoded.height = rgb.height;
  decoded.rgb = std::move(rgb.bytes);
  // The alpha channel from a second read as RGBA (the colours of the first read stay as libpng
  // gives them for RGB).
  const std::vector<uint8_t> rgba = ReadPixels(bytes, PNG_FORMAT_RGBA).bytes;
  decoded.alpha.resize(rgba.size() / 4);
  for (size_t i = 0; i < decoded.alpha.size(); ++i) decoded.alpha[i] = rgba[4 * i + 3];
  // The header fields, read straight from the IHDR that libpng has accepted.
  if (bytes.size() >= 33) {
    decoded.bit_depth = bytes[24];
    decoded.color_type = bytes[25];
    decoded.interlace = bytes[28];
  }
  return decoded;
}

std::vector<uint32_t> DecodePngArgb(const std::vector<uint8_t>& bytes) {
  const std::vector<uint8_t> rgba = ReadPixels(bytes, PNG_FORMAT_RGBA).bytes;
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    pixels.push_back((uint32_t{rgba[i + 3]} << 24) | (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) | rgba[i + 2]);
  }
  return pixels;
}

DecodedPng DecodePngFile(const std::filesystem::path& file) { return DecodePng(ReadBytes(file)); }

}  // namespace skinslice::test
