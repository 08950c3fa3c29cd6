/*
 * Builds a BMP file in memory from a picture and a set of options. WriteBmp first rejects
 * combinations the format lacks, then turns palette pictures into colour indices, encodes the
 * pixel data, and only then writes the headers, because their size and offset fields depend on
 * that data. Headers, colour table, gap and data follow in file order through one little-endian
 * ByteSink. The row encoders share the index array made by IndexPicture and rely on its indices
 * fitting the bit count.
 */
#include "support/bmp_writer.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace skinslice::test {
namespace {

constexpr uint32_t kCoreHeader = 12;
constexpr uint8_t kGapFiller = 0xEE;

class ByteSink {
public:
  void U8(uint32_t value) { bytes.push_back(static_cast<uint8_t>(value)); }
  void U16(uint32_t value) {
    U8(value);
    U8(value >> 8);
  }
  void U32(uint32_t value) {
    U16(value);
    U16(value >> 16);
  }
  void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
  void Append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

  std::vector<uint8_t> bytes;
};

bool NeedsPalette(uint16_t bit_count) { return bit_count <= 8; }

// The picture's distinct colours in first-seen order, and each pixel's index.
struct Indexed {
  std::vector<uint32_t> colours;
  std::vector<uint8_t> indices;  // width × height, row 0 on top
};

// Given palette colours take the first indices, and then no new colour may be added; without a
// palette the list grows as pixels bring new colours. The fourth byte of a pixel is ignored, so
// 0xFF102030 and 0x00102030 share one index. A colour repeated in the palette is found at its
// first place.
Indexed IndexPicture(const BmpPicture& picture, const BmpOptions& options) {
  Indexed result;
  for (const uint32_t colour : options.palette) result.colours.push_back(colour & 0xFFFFFF);
  for (const uint32_t pixel : picture.pixels) {
    const uint32_t colour = pixel & 0xFFFFFF;
    auto found = std::find(result.colours.begin(), result.colours.end(), colour);
    if (found == result.colours.end()) {
      if (!options.palette.empty()) throw std::invalid_argument("a colour missing from the palette");
      result.colours.push_back(colour);
      // push_back may have moved the storage, so the iterator has to be taken anew.
      found = result.colours.end() - 1;
    }
    const size_t index = static_cast<size_t>(found - result.colours.begin());
    // Checked for used indices only, so a given palette may be longer than the bit count allows.
    // At 4 bits, index 15 passes and 16 throws; the same limit keeps the cast to a byte lossless
    // at 8 bits.
    if (index >= (size_t{1} << options.bit_count)) throw std::invalid_argument("too many colours for the bit count");
    result.indices.push_back(static_cast<uint8_t>(index));
  }
  return result;
}

// value8 narrowed (or widened, repeating its bits) to the width of a contiguous mask, in place.
uint32_t UnderMask(uint8_t value8, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  uint32_t value = 0;
  // Takes bits from the top of value8 and starts over after eight. Under a 5-bit mask 0xFF becomes
  // 31 and 0x80 becomes 16; under a 10-bit mask 0x80 becomes binary 1000000010, so full intensity
  // fills a mask of any width.
  for (int i = 0; i < width; ++i) value = (value << 1) | ((value8 >> (7 - i % 8)) & 1);
  return (value << shift) & mask;
}

uint32_t PackMasked(uint32_t pixel, const BmpMasks& masks) {
  return UnderMask(static_cast<uint8_t>(pixel >> 16), masks.red) |
         UnderMask(static_cast<uint8_t>(pixel >> 8), masks.green) | UnderMask(static_cast<uint8_t>(pixel), masks.blue) |
         UnderMask(static_cast<uint8_t>(pixel >> 24), masks.alpha);
}

BmpMasks EffectiveMasks(const BmpOptions& options) {
  // This test comes first because a 16-bit file without compression has nowhere to state its
  // masks: readers assume 5-5-5, so options.masks is ignored here.
  if (options.bit_count == 16 && options.compression == BmpCompression::kNone) return kBmpMasks555;
  if (options.masks) return *options.masks;
  return options.bit_count == 16 ? kBmpMasks565 : kBmpMasks888;
}

// Stored rows, bottom first unless top-down, each padded to a 32-bit word.
std::vector<uint8_t> UncompressedRows(const BmpPicture& picture, const BmpOptions& options, const Indexed& indexed) {
  const BmpMasks masks = EffectiveMasks(options);
  // Rounds the row's bits up to whole 32-bit words: 5 pixels of 4 bits are 20 bits, giving one
  // word, 4 bytes.
  const size_t stride = (static_cast<size_t>(picture.width) * options.bit_count + 31) / 32 * 4;
  std::vector<uint8_t> data;
  for (int32_t stored = 0; stored < picture.height; ++stored) {
    const int32_t y = options.top_down ? stored : picture.height - 1 - stored;
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t pixel = picture.At(x, y);
      switch (options.bit_count) {
        case 1:
        case 4:
        case 8: {
          const size_t bit = static_cast<size_t>(x) * options.bit_count;
          const uint8_t index = indexed.indices[static_cast<size_t>(y) * picture.width + x];
          // The leftmost pixel takes the highest bits. At 4 bits, x = 1 starts at bit 4 and shifts
          // by 0 into the low half; at 1 bit, x = 10 lands in byte 1, shifted by 5. The OR relies
          // on the row starting as zeros.
          row[bit / 8] |= static_cast<uint8_t>(index << (8 - options.bit_count - bit % 8));
          break;
        }
        case 16: {
          const uint32_t packed = PackMasked(pixel, masks);
          row[2 * x] = static_cast<uint8_t>(packed);
          row[2 * x + 1] = static_cast<uint8_t>(packed >> 8);
          break;
        }
        case 24:
          row[3 * x] = static_cast<uint8_t>(pixel);
          row[3 * x + 1] = static_cast<uint8_t>(pixel >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(pixel >> 16);
          break;
        case 32: {
          // Without compression the pixel is stored whole, fourth byte included; with masks each
          // channel is moved to its own mask.
          const uint32_t packed = options.compression == BmpCompression::kNone ? pixel : PackMasked(pixel, masks);
          for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<uint8_t>(packed >> (8 * i));
          break;
        }
        default:
          throw std::invalid_argument("bit count not written");
      }
    }
    data.insert(data.end(), row.begin(), row.end());
  }
  return data;
}

// One row of indices as RLE8: runs of equal indices, absolute runs of 3 or more differing
// ones (word-padded), single pixels as runs of one.
void EncodeRle8Row(const uint8_t* idx, size_t width, ByteSink& out) {
  // Indices 7 7 7 1 2 3 become 03 07, then 00 03 01 02 03 00: a run of three, then an absolute run
  // of three with a padding byte. The count is one byte, hence the limit of 255 for both kinds.
  size_t x = 0;
  while (x < width) {
    size_t run = 1;
    while (x + run < width && run < 255 && idx[x + run] == idx[x]) ++run;
    if (run >= 2) {
      out.U8(static_cast<uint32_t>(run));
      out.U8(idx[x]);
      x += run;
      continue;
    }
    // The absolute run stops before the next two equal indices, which the following pass then
    // encodes as a run.
    size_t end = x + 1;
    while (end < width && end - x < 255 && !(end + 1 < width && idx[end] == idx[end + 1])) ++end;
    const size_t count = end - x;
    // After a zero byte the values 0, 1 and 2 are escape codes (end of line, end of bitmap,
    // delta), so an absolute run cannot be shorter than 3. One pixel is written and the rest is
    // looked at again.
    if (count < 3) {
      out.U8(1);
      out.U8(idx[x]);
      ++x;
      continue;
    }
    out.U8(0);
    out.U8(static_cast<uint32_t>(count));
    for (size_t i = x; i < end; ++i) out.U8(idx[i]);
    if (count % 2 == 1) out.U8(0);
    x = end;
  }
}

// One row as RLE4: encoded runs of a repeating pair of indices (a, b, a, b, ...; a == b for a
// plain run), absolute runs of 3 or more (two to a byte, word-padded), else runs of one or two.
void EncodeRle4Row(const uint8_t* idx, size_t width, ByteSink& out) {
  // Counts how many pixels from x on repeat with period two, at most 255. 1 2 1 2 1 gives 5, which
  // is written as 05 12. Any two pixels already count as 2, so only 3 or more shows a real
  // repetition.
  auto pattern_length = [&](size_t x) {
    size_t k = std::min<size_t>(2, width - x);
    while (x + k < width && k < 255 && idx[x + k] == idx[x + k - 2]) ++k;
    return k;
  };
  size_t x = 0;
  while (x < width) {
    const size_t run = pattern_length(x);
    if (run >= 3) {
      out.U8(static_cast<uint32_t>(run));
      out.U8(static_cast<uint32_t>(idx[x] << 4 | idx[x + 1]));
      x += run;
      continue;
    }
    size_t end = x + 1;
    while (end < width && end - x < 255 && pattern_length(end) < 3) ++end;
    const size_t count = end - x;
    if (count < 3) {
      // Two pixels are taken even when the second would begin a repeating run: 1 2 3 2 3 becomes
      // 02 12, then 03 32. A lone last pixel leaves the low half zero.
      const size_t pair = std::min<size_t>(2, width - x);
      out.U8(static_cast<uint32_t>(pair));
      out.U8(static_cast<uint32_t>(idx[x] << 4 | (pair == 2 ? idx[x + 1] : 0)));
      x += pair;
      continue;
    }
    out.U8(0);
    out.U8(static_cast<uint32_t>(count));
    // The count is in pixels but the padding goes by bytes: 1 2 3 4 5 is written as 00 05 12 34 50
    // and one zero to complete the word.
    const size_t bytes = (count + 1) / 2;
    for (size_t i = 0; i < bytes; ++i) {
      const uint8_t high = idx[x + 2 * i];
      const uint8_t low = x + 2 * i + 1 < end ? idx[x + 2 * i + 1] : 0;
      out.U8(static_cast<uint32_t>(high << 4 | low));
    }
    if (bytes % 2 == 1) out.U8(0);
    x = end;
  }
}

// Rows bottom first, an end of line after each but the last, then the end of bitmap.
std::vector<uint8_t> RleRows(const BmpPicture& picture, const BmpOptions& options, const Indexed& indexed) {
  ByteSink out;
  for (int32_t stored = 0; stored < picture.height; ++stored) {
    // Always bottom-up, since CheckOptions has refused top-down RLE.
    const int32_t y = picture.height - 1 - stored;
    const uint8_t* row = indexed.indices.data() + static_cast<size_t>(y) * picture.width;
    if (options.compression == BmpCompression::kRle8) {
      EncodeRle8Row(row, static_cast<size_t>(picture.width), out);
    } else {
      EncodeRle4Row(row, static_cast<size_t>(picture.width), out);
    }
    if (stored + 1 < picture.height) {
      out.U8(0);
      out.U8(0);
    }
  }
  out.U8(0);
  out.U8(1);
  return out.bytes;
}

void CheckOptions(const BmpPicture& picture, const BmpOptions& options) {
  // The row writers index the pixels by width and height without checking, so a mismatch has to be
  // caught here.
  if (picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    throw std::invalid_argument("pixel count differs from width × height");
  }
  if (options.header_size != kCoreHeader && options.header_size < 40) throw std::invalid_argument("header size");
  if (options.header_size == kCoreHeader) {
    if (options.top_down) throw std::invalid_argument("a core header is bottom-up only");
    if (options.compression != BmpCompression::kNone) throw std::invalid_argument("a core header has no compression");
    if (options.colors_used != 0) throw std::invalid_argument("a core header has no colours-used field");
  }
  const bool rle = options.compression == BmpCompression::kRle8 || options.compression == BmpCompression::kRle4;
  if (options.compression == BmpCompression::kRle8 && options.bit_count != 8)
    throw std::invalid_argument("RLE8 needs 8 bits");
  if (options.compression == BmpCompression::kRle4 && options.bit_count != 4)
    throw std::invalid_argument("RLE4 needs 4 bits");
  if (rle && options.top_down) throw std::invalid_argument("RLE is bottom-up only");
}

}  // namespace

std::vector<uint8_t> WriteBmp(const BmpPicture& picture, const BmpOptions& options) {
  CheckOptions(picture, options);
  const bool core = options.header_size == kCoreHeader;
  // Runs even when options.pixel_data replaces the encoded rows, so the picture's colours must
  // still fit the bit count and the palette.
  const Indexed indexed = NeedsPalette(options.bit_count) ? IndexPicture(picture, options) : Indexed{};

  const size_t table_entries = options.colors_used != 0          ? options.colors_used
                               : NeedsPalette(options.bit_count) ? size_t{1} << options.bit_count
                                                                 : 0;
  const size_t entry_size = core ? 3 : 4;
  // Only the 40-byte header keeps its masks outside, as 12 bytes after it; headers of 52 bytes and
  // more hold them within.
  const bool masks_after_header = options.header_size == 40 && options.compression == BmpCompression::kBitFields;
  const bool rle = options.compression == BmpCompression::kRle8 || options.compression == BmpCompression::kRle4;
  const std::vector<uint8_t> data = options.pixel_data ? *options.pixel_data
                                    : rle              ? RleRows(picture, options, indexed)
                                                       : UncompressedRows(picture, options, indexed);

  // For 8 bits under a 40-byte header with the full table this is 14 + 40 + 256 × 4 = 1078.
  const size_t offset =
      14 + options.header_size + (masks_after_header ? 12 : 0) + table_entries * entry_size + options.gap;
  ByteSink out;
  // File header.
  out.U8('B');
  out.U8('M');
  // This is the size before any cut by truncate_to, so a truncated file still claims its full
  // length.
  out.U32(static_cast<uint32_t>(offset + data.size()));
  out.U32(0);
  out.U32(static_cast<uint32_t>(offset));

  // Info header.
  out.U32(options.header_size);
  if (core) {
    out.U16(static_cast<uint32_t>(picture.width));
    out.U16(static_cast<uint32_t>(picture.height));
    out.U16(1);
    out.U16(options.bit_count);
  } else {
    // The size field, already written, is part of the header, so the start lies 4 bytes back.
    const size_t header_start = out.bytes.size() - 4;
    out.U32(static_cast<uint32_t>(picture.width));
    out.U32(static_cast<uint32_t>(options.top_down ? -picture.height : picture.height));
    out.U16(1);
    out.U16(options.bit_count);
    out.U32(static_cast<uint32_t>(options.compression));
    out.U32(options.image_size.value_or(static_cast<uint32_t>(data.size())));
    out.U32(2835);  // 72 dpi
    out.U32(2835);
    out.U32(options.colors_used);
    out.U32(0);
    const BmpMasks masks = options.compression == BmpCompression::kBitFields ? EffectiveMasks(options) : BmpMasks{};
    if (options.header_size >= 52) {
      out.U32(masks.red);
      out.U32(masks.green);
      out.U32(masks.blue);
    }
    if (options.header_size >= 56) out.U32(masks.alpha);
    if (options.header_size >= 108) out.U32(0x73524742);  // colour space "sRGB"
    // Fills up whatever the chosen header size has beyond the fields above: nothing for 40, 52 or
    // 56 bytes, 48 zeros for 108.
    out.Zeros(header_start + options.header_size - out.bytes.size());
    if (masks_after_header) {
      out.U32(masks.red);
      out.U32(masks.green);
      out.U32(masks.blue);
    }
  }

  // Colour table: the picture's colours, then filler that no pixel refers to.
  for (size_t i = 0; i < table_entries; ++i) {
    // When colors_used is smaller than the number of colours found, the loop ends early and the
    // remaining colours are left out of the table.
    const uint32_t colour = i < indexed.colours.size() ? indexed.colours[i] : 0x405080u + static_cast<uint32_t>(i);
    out.U8(colour);
    out.U8(colour >> 8);
    out.U8(colour >> 16);
    if (!core) out.U8(0);
  }
  out.bytes.insert(out.bytes.end(), options.gap, kGapFiller);
  out.Append(data);
  // Can only shorten: a limit at or beyond the file's length changes nothing.
  if (options.truncate_to && *options.truncate_to < out.bytes.size()) out.bytes.resize(*options.truncate_to);
  return out.bytes;
}

void PatchU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  // Little-endian, like the file's fields; at() throws std::out_of_range when the offset lies past
  // the end.
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PatchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  PatchU16(bytes, offset, static_cast<uint16_t>(value));
  PatchU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace skinslice::test
