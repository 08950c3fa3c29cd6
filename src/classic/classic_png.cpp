#include "classic/classic_png.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "classic/fast_deflater.h"
#include "png/chunk.h"
#include "png/chunk_ihdr.h"
#include "png/chunk_index_idat.h"
#include "png/chunk_plte_trns.h"
#include "png/chunk_rgba_idat.h"
#include "png/png_errors.h"
#include "png/png_object.h"
#include "png/row_filters.h"

namespace skinslice::classic {
namespace {

constexpr size_t kMaxPaletteColours = 256;
// classic/'s bytes are ours to choose, so they are compressed by the fast deflater, whose level 7
// gives files 1.5 % smaller than zlib's level 6 in about 0.6 of zlib's time (measured on the
// generated collections; its level 6 gives files 1 % larger). Higher levels cost half as much
// again for 2 to 3 % less. A palette image already holds a third of the bytes of its 24-bit twin.
constexpr uint8_t kDeflateLevel = 7;

// Every classic PNG is written through here.
void UseClassicCompression(TPNGObject& png) {
  png.SetDeflateLevel(kDeflateLevel);
  png.SetDeflater(&ClassicDeflater());
  // libdeflate encodes these pictures about as fast as they can be hashed: keeping them for a
  // repeat would cost a run more than the repeats save.
  png.SetUsesEncodedCache(false);
}

// A transparent pixel's key among the colours: above every colour, so never one of them.
constexpr uint32_t kTransparentKey = 0x1000000;

// The bitmap's colours (red, green, blue) in first-seen order and each pixel's index, or nothing
// when there are more than 256. With a shape, its transparent pixels are kTransparentKey, the
// first entry.
struct Indexed {
  std::vector<uint32_t> colours;
  std::vector<uint8_t> indices;  // row 0 first
  bool transparent = false;      // colours[0] is kTransparentKey
};

bool AnyTransparent(std::span<const uint8_t> visible) {
  for (const uint8_t v : visible) {
    if (v == 0) return true;
  }
  return false;
}

// A colour's first slot in IndexColours' table: the top 9 bits of a multiplicative hash.
size_t HomeSlot(uint32_t colour) { return (colour * 2654435761u) >> 23; }

// visible is empty, or holds a 0 for some pixel.
std::optional<Indexed> IndexColours(const TBitmap& bitmap, std::span<const uint8_t> visible) {
  // Open addressing over twice the palette's size: a slot holds colour + 1, 0 when free.
  constexpr size_t kSlots = 2 * kMaxPaletteColours;
  std::array<uint32_t, kSlots> keys{};
  std::array<uint8_t, kSlots> values{};
  Indexed indexed;
  indexed.indices.resize(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
  uint8_t* out = indexed.indices.data();
  const uint8_t* shown = visible.empty() ? nullptr : visible.data();
  uint32_t last = 0xFFFFFFFF;
  uint8_t last_index = 0;
  if (shown != nullptr) {
    // The transparent entry first, so that tRNS needs a single byte.
    indexed.transparent = true;
    keys[HomeSlot(kTransparentKey)] = kTransparentKey + 1;
    values[HomeSlot(kTransparentKey)] = 0;
    indexed.colours.push_back(kTransparentKey);
  }
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const uint32_t colour = shown != nullptr && *shown++ == 0 ? kTransparentKey : row[x] & 0xFFFFFF;
      if (colour != last) {
        size_t slot = HomeSlot(colour);
        while (keys[slot] != 0 && keys[slot] != colour + 1) slot = (slot + 1) % kSlots;
        if (keys[slot] == 0) {
          if (indexed.colours.size() == kMaxPaletteColours) return std::nullopt;
          keys[slot] = colour + 1;
          values[slot] = static_cast<uint8_t>(indexed.colours.size());
          indexed.colours.push_back(colour);
        }
        last = colour;
        last_index = values[slot];
      }
      *out++ = last_index;
    }
  }
  return indexed;
}

uint8_t BitDepthFor(size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 16) return 4;
  return 8;
}

// RGB with red in the lowest byte, as the transparency chunk takes a colour, from a pixel's.
uint32_t RedFirst(uint32_t pixel) { return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF); }

// key: the one colour (a pixel's red, green and blue) written transparent, if any.
void SavePalettePng(const TBitmap& bitmap, const Indexed& indexed, const OutputFolder& folder, const std::string& name,
                    std::optional<uint32_t> key = std::nullopt) {
  TPNGObject png;
  auto header = std::make_shared<TChunkIHDR>(png);
  header->SetWidth(bitmap.Width());
  header->SetHeight(bitmap.Height());
  header->SetBitDepth(BitDepthFor(indexed.colours.size()));
  header->SetColourType(kColourTypePalette);
  header->AllocateImage();
  header->SetColoursUsed(static_cast<uint32_t>(indexed.colours.size()));
  for (size_t i = 0; i < indexed.colours.size(); ++i) {
    // The transparent entry is black: no pixel shows it.
    const uint32_t colour = indexed.colours[i] == kTransparentKey ? 0 : indexed.colours[i];
    header->ColourTable()[i] = TRgbQuad{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                        static_cast<uint8_t>(colour >> 16), 0};
  }
  // Packed most significant bits first; the buffer's rows run bottom-up.
  const unsigned depth = header->BitDepth();
  const auto width = static_cast<size_t>(bitmap.Width());
  const auto height = static_cast<size_t>(bitmap.Height());
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* from = indexed.indices.data() + y * width;
    uint8_t* to = header->PixelBits() + header->RowStride() * (height - 1 - y);
    if (depth == 8) {
      std::memcpy(to, from, width);
      continue;
    }
    const unsigned per_byte = 8 / depth;
    for (size_t x = 0; x < width; ++x) {
      to[x / per_byte] |= static_cast<uint8_t>(from[x] << (8 - depth * (1 + x % per_byte)));
    }
  }
  png.Chunks().AddItem(header);
  png.Chunks().AddItem(std::make_shared<TChunkPLTE>(png));
  // A shape's transparent entry is the first; a key is a colour of the picture's own.
  auto transparency = indexed.transparent || key ? std::make_shared<TChunktRNS>(png) : nullptr;
  if (indexed.transparent) {
    transparency->AlphaValues()[0] = 0;
    transparency->SetBodySize(1);
  }
  if (transparency) png.Chunks().AddItem(transparency);
  png.Chunks().AddItem(std::make_shared<TChunkIndexIDAT>(png));
  png.Chunks().AddItem(std::make_shared<TChunkIEND>(png));
  // Marking finds the header through the list, so it comes after the list is built.
  if (key) transparency->MarkTransparentColour(RedFirst(*key));
  UseClassicCompression(png);
  // Indices are not magnitudes: differences between neighbours compress worse than the indices.
  png.SetRowFilterSet(RowFilterBit(RowFilter::kNone));
  png.WriteToFile(folder, name);
}

// More than 256 colours: 8-bit RGB, the best of the five filters per row.
void SaveTruecolourPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name) {
  TPNGObject png;
  png.CopyIn(bitmap);
  UseClassicCompression(png);
  png.SetRowFilterSet(kAllRowFilters);
  png.WriteToFile(folder, name);
}

// 8-bit RGBA of the bitmap's size from its pixels (4 bytes each, row 0 first), the best of the
// five filters per row.
void SaveRgbaPixels(const TBitmap& bitmap, std::vector<uint8_t> pixels, const OutputFolder& folder, const std::string& name) {
  TPNGObject png;
  auto header = std::make_shared<TChunkIHDR>(png);
  header->SetWidth(bitmap.Width());
  header->SetHeight(bitmap.Height());
  header->SetBitDepth(8);
  header->SetColourType(kColourTypeTruecolourAlpha);
  auto data = std::make_shared<TChunkRgbaIDAT>(png);
  data->SetPixels(std::move(pixels));
  png.Chunks().AddItem(header);
  png.Chunks().AddItem(data);
  png.Chunks().AddItem(std::make_shared<TChunkIEND>(png));
  UseClassicCompression(png);
  png.SetRowFilterSet(kAllRowFilters);
  png.WriteToFile(folder, name);
}

// More than 255 colours and a shape: 8-bit RGBA. A transparent pixel is written as transparent
// black.
void SaveTruecolourAlphaPng(const TBitmap& bitmap, std::span<const uint8_t> visible, const OutputFolder& folder,
                            const std::string& name) {
  std::vector<uint8_t> pixels(visible.size() * TChunkRgbaIDAT::kPixelBytes);
  uint8_t* out = pixels.data();
  const uint8_t* shown = visible.data();
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x, out += 4) {
      if (*shown++ == 0) continue;
      out[0] = static_cast<uint8_t>(row[x] >> 16);
      out[1] = static_cast<uint8_t>(row[x] >> 8);
      out[2] = static_cast<uint8_t>(row[x]);
      out[3] = 0xFF;
    }
  }
  SaveRgbaPixels(bitmap, std::move(pixels), folder, name);
}

// A colour no opaque pixel of bitmap has (the fourth byte aside).
uint32_t UnusedColour(const TBitmap& bitmap) {
  std::vector<uint32_t> used;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      if ((row[x] >> 24) >= 0x80) used.push_back(row[x] & 0xFFFFFF);
    }
  }
  std::sort(used.begin(), used.end());
  constexpr uint32_t kMagenta = 0xFF00FF;
  if (!std::binary_search(used.begin(), used.end(), kMagenta)) return kMagenta;
  uint32_t colour = 0;
  for (const uint32_t u : used) {
    if (u > colour) break;
    if (u == colour) ++colour;
  }
  return colour;
}

}  // namespace

void SaveClassicPngWithAlpha(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name) {
  TBitmap keyed = bitmap;
  const uint32_t key = UnusedColour(bitmap);
  bool any_transparent = false;
  for (int32_t y = 0; y < keyed.Height(); ++y) {
    uint32_t* row = keyed.ScanLine(y);
    for (int32_t x = 0; x < keyed.Width(); ++x) {
      const bool opaque = (row[x] >> 24) >= 0x80;
      any_transparent = any_transparent || !opaque;
      row[x] = opaque ? row[x] & 0xFFFFFF : key;
    }
  }
  if (!any_transparent || keyed.Empty()) {
    SaveClassicPng(keyed, folder, name);
    return;
  }
  if (const auto indexed = IndexColours(keyed, {})) {
    SavePalettePng(keyed, *indexed, folder, name, key);
    return;
  }
  keyed.SetTransparent(true);
  keyed.SetTransparentColor(RedFirst(key));
  SaveTruecolourPng(keyed, folder, name);
}

void SaveClassicRgbaPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name) {
  if (bitmap.Empty()) Raise<EPNGError>(kPngImageBufferMessage);
  std::vector<uint8_t> pixels(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()) *
                              TChunkRgbaIDAT::kPixelBytes);
  uint8_t* out = pixels.data();
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x, out += 4) {
      out[0] = static_cast<uint8_t>(row[x] >> 16);
      out[1] = static_cast<uint8_t>(row[x] >> 8);
      out[2] = static_cast<uint8_t>(row[x]);
      out[3] = static_cast<uint8_t>(row[x] >> 24);
    }
  }
  SaveRgbaPixels(bitmap, std::move(pixels), folder, name);
}

void SaveClassicPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name) {
  SaveClassicPng(bitmap, {}, folder, name);
}

void SaveClassicPng(const TBitmap& bitmap, std::span<const uint8_t> visible, const OutputFolder& folder,
                    const std::string& name) {
  if (!visible.empty() && visible.size() != static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height())) {
    Raise<EPNGError>(kPngImageBufferMessage);
  }
  // A shape that cuts nothing writes the same file as none.
  const bool shaped = AnyTransparent(visible);
  if (!shaped) visible = {};
  if (!bitmap.Empty()) {
    if (const auto indexed = IndexColours(bitmap, visible)) {
      SavePalettePng(bitmap, *indexed, folder, name);
      return;
    }
  }
  if (shaped && !bitmap.Empty()) {
    SaveTruecolourAlphaPng(bitmap, visible, folder, name);
    return;
  }
  SaveTruecolourPng(bitmap, folder, name);
}

}  // namespace skinslice::classic
