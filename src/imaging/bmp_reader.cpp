#include "imaging/bmp_reader.h"

#include <algorithm>
#include <limits>

#include "imaging/bmp_format.h"
#include "imaging/byte_reader.h"
#include "imaging/rle_decoder.h"
#include "imaging/stored_rows.h"
#include "platform/exceptions.h"

namespace skinslice {
namespace {

// The file is damaged or not a BMP at all.
[[noreturn]] void RaiseNotABitmap() { Raise<EInvalidGraphic>(kInvalidBitmapMessage); }
// The file is a BMP, but of a kind this reader does not load.
[[noreturn]] void RaiseUnsupported() { Raise<EInvalidGraphic>(kInvalidBitmapMessage); }

// Skin sheets are a few hundred pixels a side. A header may declare up to 2^31 − 1 by 2^31 − 1
// pixels in a file of a few bytes, so the pixels a sheet may hold are capped: the loader never
// reserves more than 64 MiB for them, whatever the header says.
constexpr uint64_t kMaxSheetPixels = uint64_t{1} << 24;

// The fields as stored, before they are checked.
struct RawHeader {
  uint32_t header_size = 0;
  int64_t width = 0;
  int64_t height = 0;  // signed: negative means top row first
  uint16_t planes = 0;
  uint16_t bit_count = 0;
  uint32_t compression = 0;
  uint32_t image_size = 0;
  uint32_t colors_used = 0;
  BmpMasks header_masks;  // headers of 52 bytes and more
};

// Returns the pixel-data offset of the file header; the reader stands after it.
uint32_t ReadFileHeader(ByteReader& reader) {
  const uint8_t b = reader.U8();
  const uint8_t m = reader.U8();
  reader.Require(kBmpFileHeaderSize - 2);
  if (b != 'B' || m != 'M') RaiseNotABitmap();
  reader.Skip(8);  // file size and two reserved words: not used
  return reader.U32();
}

RawHeader ReadCoreHeader(ByteReader& reader) {
  RawHeader header;
  header.header_size = kCoreHeaderSize;
  // Sizes are unsigned 16-bit, so the rows are always stored bottom row first.
  header.width = reader.U16();
  header.height = reader.U16();
  header.planes = reader.U16();
  header.bit_count = reader.U16();
  return header;
}

RawHeader ReadInfoHeader(ByteReader& reader, uint32_t header_size) {
  // The whole header must be in the file before any of it counts.
  reader.Require(uint64_t{header_size} - 4);
  const size_t end = reader.Position() + (header_size - 4);
  RawHeader header;
  header.header_size = header_size;
  header.width = reader.I32();
  header.height = reader.I32();
  header.planes = reader.U16();
  header.bit_count = reader.U16();
  header.compression = reader.U32();
  header.image_size = reader.U32();
  reader.Skip(8);  // resolutions: not used
  header.colors_used = reader.U32();
  reader.Skip(4);  // colours important: not used
  if (header_size >= kMasksInHeaderSize) {
    header.header_masks.red = reader.U32();
    header.header_masks.green = reader.U32();
    header.header_masks.blue = reader.U32();
    // An alpha mask (56 bytes on) is not used: the fourth byte of a masked pixel is 0.
  }
  reader.Seek(end);
  return header;
}

RawHeader ReadHeader(ByteReader& reader) {
  const uint32_t header_size = reader.U32();
  if (header_size == kCoreHeaderSize) return ReadCoreHeader(reader);
  if (header_size < kInfoHeaderSize) RaiseNotABitmap();
  return ReadInfoHeader(reader, header_size);
}

bool IsAcceptedBitCount(uint16_t bit_count) {
  switch (bit_count) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Which bit counts each compression goes with; every combination that loads is here.
bool CompressionFits(BmpCompression compression, uint16_t bit_count) {
  switch (compression) {
    case BmpCompression::kNone:
      return true;
    case BmpCompression::kRle8:
      return bit_count == 8;
    case BmpCompression::kRle4:
      return bit_count == 4;
    case BmpCompression::kBitFields:
      return bit_count == 16 || bit_count == 32;
  }
  return false;
}

BmpLayout CheckHeader(const RawHeader& raw) {
  if (raw.planes != 1) RaiseNotABitmap();
  if (!IsAcceptedBitCount(raw.bit_count)) RaiseUnsupported();
  if (raw.compression > static_cast<uint32_t>(BmpCompression::kBitFields)) RaiseUnsupported();
  const auto compression = static_cast<BmpCompression>(raw.compression);
  if (!CompressionFits(compression, raw.bit_count)) RaiseUnsupported();
  if (raw.width < 0) RaiseNotABitmap();
  // A height of -2^31 has no positive twin.
  if (raw.height < -int64_t{std::numeric_limits<int32_t>::max()}) RaiseNotABitmap();
  const bool top_down = raw.height < 0;
  // Run-length data is defined bottom row first only.
  if (top_down && (compression == BmpCompression::kRle8 || compression == BmpCompression::kRle4)) RaiseUnsupported();

  BmpLayout layout;
  layout.core_header = raw.header_size == kCoreHeaderSize;
  layout.width = static_cast<int32_t>(raw.width);
  layout.height = static_cast<int32_t>(top_down ? -raw.height : raw.height);
  layout.top_down = top_down;
  layout.bit_count = raw.bit_count;
  layout.compression = compression;
  layout.image_size = raw.image_size;
  layout.colors_used = raw.colors_used;
  layout.masks = raw.header_masks;
  return layout;
}

// A 40-byte header with bit fields is followed by the three masks; longer headers hold them.
void ReadMasksAfterHeader(ByteReader& reader, BmpLayout& layout, uint32_t header_size) {
  if (header_size != kInfoHeaderSize || layout.compression != BmpCompression::kBitFields) return;
  layout.masks.red = reader.U32();
  layout.masks.green = reader.U32();
  layout.masks.blue = reader.U32();
}

// Every declared entry must be in the file; the first 256 are kept, the others skipped. The
// count is a header field, so nothing is allocated or looped over in proportion to it.
BmpPalette ReadColourTable(ByteReader& reader, const BmpLayout& layout) {
  uint64_t count = layout.colors_used;
  if (count == 0) count = layout.bit_count <= 8 ? uint64_t{1} << layout.bit_count : 0;
  const uint64_t entry_size = layout.core_header ? 3 : 4;
  reader.Require(count * entry_size);
  BmpPalette palette{};
  const size_t kept = static_cast<size_t>(std::min<uint64_t>(count, kMaxPaletteEntries));
  for (size_t i = 0; i < kept; ++i) {
    const uint32_t blue = reader.U8();
    const uint32_t green = reader.U8();
    const uint32_t red = reader.U8();
    if (!layout.core_header) reader.Skip(1);  // reserved byte
    palette[i] = blue | (green << 8) | (red << 16);
  }
  reader.Skip((count - kept) * entry_size);
  return palette;
}

// Where the pixel data begins: at the file header's offset when that names a byte of the file at or
// after the end of the colour table (writers may leave a gap there), else right after the table.
// An offset equal to the file size names no byte: such a file's pixels follow the table as usual.
size_t PixelDataStart(const ByteReader& reader, uint32_t declared_offset) {
  if (declared_offset >= reader.Position() && declared_offset < reader.Size()) return declared_offset;
  return reader.Position();
}

// The pixel data's length as the headers declare it; UINT64_MAX when it does not fit in 64 bits.
uint64_t DeclaredPixelDataLength(const BmpLayout& layout) {
  if (layout.image_size != 0 && layout.compression != BmpCompression::kNone) return layout.image_size;
  const uint64_t stride = BmpRowStride(layout.width, layout.bit_count);
  uint64_t length = 0;
  if (__builtin_mul_overflow(stride, static_cast<uint64_t>(layout.height), &length)) return UINT64_MAX;
  return length;
}

// Bytes the image lacks: an RLE stream without a declared size has no length to fall short of.
uint64_t MissingBytes(const BmpLayout& layout, uint64_t declared, uint64_t taken) {
  const bool rle = layout.compression == BmpCompression::kRle8 || layout.compression == BmpCompression::kRle4;
  if (rle && layout.image_size == 0) return 0;
  return declared - taken;
}

}  // namespace

TBitmap DecodeBmp(std::span<const uint8_t> bytes, BmpDecodeInfo* info) {
  TBitmap bitmap;
  if (bytes.empty()) return bitmap;

  ByteReader reader(bytes);
  const uint32_t declared_offset = ReadFileHeader(reader);
  const RawHeader raw = ReadHeader(reader);
  BmpLayout layout = CheckHeader(raw);
  ReadMasksAfterHeader(reader, layout, raw.header_size);
  const BmpPalette palette = ReadColourTable(reader, layout);

  if (static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.height) > kMaxSheetPixels) {
    Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
  bitmap.SetSize(layout.width, layout.height);
  if (bitmap.Empty()) return bitmap;

  reader.Seek(PixelDataStart(reader, declared_offset));
  const uint64_t declared_length = DeclaredPixelDataLength(layout);
  const auto data = reader.Take(std::min<uint64_t>(declared_length, reader.Remaining()));
  if (info != nullptr) info->missing_bytes = MissingBytes(layout, declared_length, data.size());
  switch (layout.compression) {
    case BmpCompression::kRle8:
      DecodeRle(data, RleKind::kRle8, palette, bitmap);
      break;
    case BmpCompression::kRle4:
      DecodeRle(data, RleKind::kRle4, palette, bitmap);
      break;
    case BmpCompression::kNone:
    case BmpCompression::kBitFields:
      DecodeStoredRows(data, layout, palette, bitmap);
      break;
  }
  return bitmap;
}

}  // namespace skinslice
