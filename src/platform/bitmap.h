// The 32-bit bitmap container: width × height pixels, row 0 on top. A pixel is a 32-bit value:
// blue in bits 0-7, green 8-15, red 16-23, the fourth byte in bits 24-31.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace skinslice {

class TBitmap {
public:
  TBitmap() = default;
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;

  int32_t Width() const noexcept { return width_; }
  int32_t Height() const noexcept { return height_; }
  bool Empty() const noexcept { return width_ == 0 || height_ == 0; }

  // Resizes to width × height with every pixel 0, the old picture dropped. The pixels are
  // allocated zeroed in one piece, so memory that is never written costs no work.
  // Raises EInvalidGraphic for a negative size and EOutOfMemory when the pixels cannot be held.
  void SetSize(int32_t width, int32_t height);

  // Row y for reading or writing; y outside 0 … height − 1 raises EInvalidGraphicOperation
  // "Scan line index out of range".
  uint32_t* ScanLine(int32_t y);
  const uint32_t* ScanLine(int32_t y) const;

  // Transparency as the PNG capture asks for it; bitmaps of this system are never transparent.
  bool Transparent() const noexcept { return transparent_; }
  void SetTransparent(bool transparent) noexcept { transparent_ = transparent; }
  // RGB with red in the lowest byte: the colour set, else the bottom-left pixel's, else white.
  uint32_t TransparentColor() const noexcept;
  void SetTransparentColor(uint32_t rgb) noexcept {
    transparent_color_ = rgb;
    has_transparent_color_ = true;
  }

private:
  struct FreeDeleter {
    void operator()(uint32_t* p) const noexcept { std::free(p); }
  };

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<uint32_t, FreeDeleter> pixels_;
  bool transparent_ = false;
  bool has_transparent_color_ = false;
  uint32_t transparent_color_ = 0;
};

}  // namespace skinslice
