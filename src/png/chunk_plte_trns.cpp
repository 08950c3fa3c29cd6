/*
 * Builds the palette and transparency bodies with the help of the header's values. The palette is
 * assembled when it is written. Transparency takes two steps: marking a colour sets the alpha
 * bytes and the body size, and writing copies that many bytes. Marking reads the header's colour
 * type, and for a palette its table and colour count, so these must be set before it.
 */
#include "png/chunk_plte_trns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "png/chunk_ihdr.h"
#include "png/png_object.h"

namespace skinslice {

bool TChunkPLTE::WriteChunk(TStream& stream) {
  const TChunkIHDR& header = OwnerHeader();
  // Capped so that the cast cannot turn negative, which the next line would take as no entries.
  if (entry_count_ == 0) entry_count_ = static_cast<int32_t>(std::min<uint32_t>(header.ColoursUsed(), INT32_MAX));
  const uint32_t count = entry_count_ > 0 ? static_cast<uint32_t>(entry_count_) : 0;
  // count < 2^31, so three bytes per entry stay within 32 bits.
  SetBodySize(3 * count);
  const auto& table = OwnerImage().OutputSampleTable();
  const auto& colours = header.ColourTable();
  uint8_t* out = Body();
  for (uint32_t i = 0; i < count; ++i) {
    const TRgbQuad colour = i < colours.size() ? colours[i] : TRgbQuad{};
    out[3 * i] = table[colour.red];
    out[3 * i + 1] = table[colour.green];
    out[3 * i + 2] = table[colour.blue];
  }
  WriteFramed(stream);
  return true;
}

void TChunktRNS::MarkTransparentColour(uint32_t colour) {
  const auto red = static_cast<uint8_t>(colour);
  const auto green = static_cast<uint8_t>(colour >> 8);
  const auto blue = static_cast<uint8_t>(colour >> 16);
  // Both forms need these zeros: they are the high bytes of the 16-bit samples, and the alpha of
  // the matched palette entry.
  alpha_values_.fill(0);
  single_colour_key_ = true;
  switch (OwnerHeader().ColourType()) {
    case kColourTypeTruecolour:
      // Three 16-bit big-endian samples.
      SetBodySize(6);
      alpha_values_[1] = red;
      alpha_values_[3] = green;
      alpha_values_[5] = blue;
      break;
    case kColourTypePalette:
      MarkPaletteColour(red, green, blue);
      break;
    default:
      break;
  }
}

void TChunktRNS::MarkPaletteColour(uint8_t red, uint8_t green, uint8_t blue) {
  const TChunkIHDR& header = OwnerHeader();
  const auto& colours = header.ColourTable();
  // A colour count whose low byte is 0 means the whole table.
  const size_t searched = (header.ColoursUsed() & 0xFF) == 0 ? colours.size() : header.ColoursUsed() & 0xFF;
  size_t index = 0;
  while (index < searched &&
         !(colours[index].red == red && colours[index].green == green && colours[index].blue == blue)) {
    ++index;
  }
  // A colour the table does not hold marks nothing transparent: every searched entry opaque.
  if (index == searched) {
    std::fill_n(alpha_values_.begin(), searched, uint8_t{0xFF});
    SetBodySize(static_cast<uint32_t>(searched));
    return;
  }
  // The match keeps the zero from the caller's fill and ends the body: index 2 gives FF FF 00. PNG
  // takes entries past the body as opaque, so a later duplicate of the colour stays opaque.
  std::fill_n(alpha_values_.begin(), index, uint8_t{0xFF});
  SetBodySize(static_cast<uint32_t>(index + 1));
}

bool TChunktRNS::WriteChunk(TStream& stream) {
  // The upper bound keeps the copy inside the alpha array.
  if (BodySize() > 0 && BodySize() <= alpha_values_.size()) std::memcpy(Body(), alpha_values_.data(), BodySize());
  WriteFramed(stream);
  return true;
}

}  // namespace skinslice
