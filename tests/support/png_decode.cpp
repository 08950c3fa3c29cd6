#include "support/png_decode.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

#include "support/temp_dir.h"

namespace skinslice::test {

uint32_t DecodedPng::Rgb(uint32_t x, uint32_t y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

namespace {

// The alpha channel alone, from a second read as RGBA (the colours of the first read stay as
// libpng gives them for RGB).
std::vector<uint8_t> DecodeAlpha(const std::vector<uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw std::runtime_error(std::string("libpng: ") + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("libpng: " + message);
  }
  std::vector<uint8_t> alpha(rgba.size() / 4);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[4 * i + 3];
  return alpha;
}

}  // namespace

DecodedPng DecodePng(const std::vector<uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw std::runtime_error(std::string("libpng: ") + image.message);
  }
  DecodedPng decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  image.format = PNG_FORMAT_RGB;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("libpng: " + message);
  }
  decoded.alpha = DecodeAlpha(bytes);
  // The header fields, read straight from the IHDR that libpng has accepted.
  if (bytes.size() >= 33) {
    decoded.bit_depth = bytes[24];
    decoded.color_type = bytes[25];
    decoded.interlace = bytes[28];
  }
  return decoded;
}

std::vector<uint32_t> DecodePngArgb(const std::vector<uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw std::runtime_error(std::string("libpng: ") + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("libpng: " + message);
  }
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    pixels.push_back((uint32_t{rgba[i + 3]} << 24) | (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) | rgba[i + 2]);
  }
  return pixels;
}

DecodedPng DecodePngFile(const std::filesystem::path& file) { return DecodePng(ReadBytes(file)); }

}  // namespace skinslice::test
