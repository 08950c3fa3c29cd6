// Capture: a TPNGObject filled from a 32-bit bitmap.
#include <memory>

#include "png/chunk_idat.h"
#include "png/chunk_ihdr.h"
#include "png/chunk_plte_trns.h"
#include "png/png_object.h"

namespace skinslice {

void TPNGObject::CaptureBitmap(const TBitmap& bitmap) {
  const uint32_t transparent_colour = bitmap.TransparentColor();
  const bool transparent = bitmap.Transparent();
  ClearChunks();

  auto header = std::make_shared<TChunkIHDR>(*this);
  header->FillFromBitmap(bitmap);
  // Every bitmap here is 32-bit, so the capture is truecolour and needs no palette chunk.
  auto transparency = transparent ? std::make_shared<TChunktRNS>(*this) : nullptr;
  auto data = std::make_shared<TChunkIDAT>(*this);
  auto end = std::make_shared<TChunkIEND>(*this);

  chunks_.AddItem(header);
  if (transparency != nullptr) chunks_.AddItem(transparency);
  chunks_.AddItem(std::move(data));
  chunks_.AddItem(std::move(end));

  // Marking the colour finds the header through the list, so it comes after the list is built.
  if (transparency != nullptr) transparency->MarkTransparentColour(transparent_colour);
}

}  // namespace skinslice
