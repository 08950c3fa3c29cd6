// The palette chunk and the transparency chunk.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "png/chunk.h"

namespace skinslice {

// Writes the header's colour table, 3 bytes red, green, blue per entry, each sample mapped
// through the image's output sample table.
class TChunkPLTE final : public TChunk {
public:
  static constexpr std::string_view kChunkType = "PLTE";

  explicit TChunkPLTE(TPNGObject& owner) : TChunk(owner, kChunkType) {}

  // 0 takes the header's ColoursUsed() when written. Entries beyond the header's 256 colours
  // are written black; a negative count writes none.
  int32_t EntryCount() const noexcept { return entry_count_; }
  void SetEntryCount(int32_t count) noexcept { entry_count_ = count; }

  bool WriteChunk(TStream& stream) override;

private:
  int32_t entry_count_ = 0;
};

class TChunktRNS final : public TChunk {
public:
  static constexpr std::string_view kChunkType = "tRNS";
  static constexpr size_t kAlphaCount = 256;

  explicit TChunktRNS(TPNGObject& owner) : TChunk(owner, kChunkType) {}

  bool SingleColourKey() const noexcept { return single_colour_key_; }
  std::array<uint8_t, kAlphaCount>& AlphaValues() noexcept { return alpha_values_; }
  const std::array<uint8_t, kAlphaCount>& AlphaValues() const noexcept { return alpha_values_; }

  // Marks one colour (red in the lowest byte, green, blue; higher bits ignored) transparent, in
  // the form the header's colour type asks for.
  void MarkTransparentColour(uint32_t colour);

  // Writes the first BodySize() alpha values framed.
  bool WriteChunk(TStream& stream) override;

private:
  void MarkPaletteColour(uint8_t red, uint8_t green, uint8_t blue);

  bool single_colour_key_ = false;
  std::array<uint8_t, kAlphaCount> alpha_values_{};
};

}  // namespace skinslice
