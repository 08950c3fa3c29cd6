// The header chunk: the image's header values, and the image buffer the encoder reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bitmap.h"
#include "png/byte_buffer.h"
#include "png/chunk.h"

namespace skinslice {

// One colour of the header's colour table, in the byte order of a device-independent bitmap.
struct TRgbQuad {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};

inline constexpr uint8_t kColourTypeTruecolour = 2;
inline constexpr uint8_t kColourTypePalette = 3;
inline constexpr uint8_t kColourTypeTruecolourAlpha = 6;

class TChunkIHDR final : public TChunk {
public:
  static constexpr std::string_view kChunkType = "IHDR";
  static constexpr size_t kMaxColours = 256;

  explicit TChunkIHDR(TPNGObject& owner) : TChunk(owner, kChunkType) {}

  // Fills the 13-byte body from the header values and writes it framed. A bit depth of 2 is
  // written, and kept, as 4: the image buffer holds such images at 4 bits per pixel.
  bool WriteChunk(TStream& stream) override;

  // Capture: header values of an 8-bit RGB image of the bitmap's size, a new image buffer, and
  // the bitmap's pixels in it.
  void FillFromBitmap(const TBitmap& bitmap);

  // A zeroed image buffer for the current header values: RowStride() × height bytes, rows
  // bottom-up. Formats without a buffer layout get none. Raises EOutOfMemory when the buffer
  // cannot be had.
  void AllocateImage();
  void ReleaseImage() noexcept;

  // The header values, in the order the file holds them.
  int32_t Width() const noexcept { return width_; }
  int32_t Height() const noexcept { return height_; }
  uint8_t BitDepth() const noexcept { return bit_depth_; }
  uint8_t ColourType() const noexcept { return colour_type_; }
  uint8_t CompressionMethod() const noexcept { return compression_method_; }
  uint8_t FilterMethod() const noexcept { return filter_method_; }
  uint8_t InterlaceMethod() const noexcept { return interlace_method_; }
  void SetWidth(int32_t width) noexcept { width_ = width; }
  void SetHeight(int32_t height) noexcept { height_ = height; }
  void SetBitDepth(uint8_t bit_depth) noexcept { bit_depth_ = bit_depth; }
  void SetColourType(uint8_t colour_type) noexcept { colour_type_ = colour_type; }
  void SetCompressionMethod(uint8_t method) noexcept { compression_method_ = method; }
  void SetFilterMethod(uint8_t method) noexcept { filter_method_ = method; }
  void SetInterlaceMethod(uint8_t method) noexcept { interlace_method_ = method; }

  // The image buffer: Height() rows of RowStride() bytes, the first row being the image's bottom
  // row; for 8-bit RGB each pixel is 3 bytes blue, green, red, and each row ends in padding up
  // to a multiple of 4 bytes.
  uint8_t* PixelBits() noexcept { return pixel_bits_.get(); }
  const uint8_t* PixelBits() const noexcept { return pixel_bits_.get(); }
  size_t RowStride() const noexcept { return row_stride_; }
  size_t ImageSize() const noexcept { return image_size_; }

  // The colour table that a PLTE chunk writes; ColoursUsed() of its entries are meaningful.
  bool UsesPalette() const noexcept { return uses_palette_; }
  void SetUsesPalette(bool uses_palette) noexcept { uses_palette_ = uses_palette; }
  std::array<TRgbQuad, kMaxColours>& ColourTable() noexcept { return colour_table_; }
  const std::array<TRgbQuad, kMaxColours>& ColourTable() const noexcept { return colour_table_; }
  uint32_t ColoursUsed() const noexcept { return colours_used_; }
  void SetColoursUsed(uint32_t count) noexcept { colours_used_ = count; }

private:
  // zeroed false leaves the bytes as the allocator gives them, for a caller that writes them all.
  void AllocateImageBuffer(bool zeroed);
  // Writes every byte of the buffer: the pixels and each row's padding.
  void CopyPixelsFrom(const TBitmap& bitmap);

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint8_t bit_depth_ = 0;
  uint8_t colour_type_ = 0;
  uint8_t compression_method_ = 0;
  uint8_t filter_method_ = 0;
  uint8_t interlace_method_ = 0;

  ByteBlock pixel_bits_;
  size_t row_stride_ = 0;
  size_t image_size_ = 0;

  bool uses_palette_ = false;
  std::array<TRgbQuad, kMaxColours> colour_table_{};
  uint32_t colours_used_ = 0;
};

}  // namespace skinslice
