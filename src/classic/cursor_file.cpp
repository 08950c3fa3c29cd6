#include "classic/cursor_file.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/bmp_format.h"
#include "imaging/bmp_reader.h"
#include "imaging/byte_reader.h"
#include "platform/exceptions.h"

namespace skinslice::classic {
namespace {

constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
// How deep LIST chunks are searched for the frames (a frame list inside the INFO list is seen).
constexpr int kMaxListDepth = 2;

[[noreturn]] void RaiseInvalid(const std::string& why) { Raise<EInvalidGraphic>("Cursor image is not valid: " + why); }

bool StartsWith(std::span<const uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

// The image of a directory entry: a bitmap header, its colour table, the colour pixels (XOR) and
// the mask (AND), the bitmap's height counting both. The colours go to the BMP reader as a file
// of their own; the mask is applied here.
TBitmap DecodeCursorBitmap(std::span<const uint8_t> image, bool& own_alpha) {
  if (StartsWith(image, "\x89PNG")) RaiseInvalid("its image is a PNG image, which is not read");
  ByteReader reader(image);
  const uint32_t header_size = reader.U32();
  if (header_size < kInfoHeaderSize) RaiseInvalid("its bitmap header is " + std::to_string(header_size) + " bytes");
  const int32_t width = reader.I32();
  const int32_t stored_height = reader.I32();
  reader.Skip(2);  // planes
  const uint16_t bit_count = reader.U16();
  const uint32_t compression = reader.U32();
  reader.Skip(12);  // image size, resolution
  const uint32_t colors_used = reader.U32();
  const int32_t height = stored_height / 2;  // colours above, mask below
  if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide) {
    RaiseInvalid("its image is " + std::to_string(width) + " x " + std::to_string(stored_height) + " / 2 pixels");
  }
  if (compression != static_cast<uint32_t>(BmpCompression::kNone)) RaiseInvalid("its image is compressed");
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32) {
    RaiseInvalid(std::to_string(bit_count) + " bits per pixel");
  }
  uint64_t palette_entries = 0;
  if (bit_count <= 8) palette_entries = colors_used != 0 ? colors_used : uint64_t{1} << bit_count;
  if (palette_entries > kMaxPaletteEntries) RaiseInvalid(std::to_string(colors_used) + " colours in its table");
  // Sides of at most 256, so none of these sizes can overflow.
  const uint64_t palette_size = 4 * palette_entries;
  const uint64_t colour_size = BmpRowStride(width, bit_count) * static_cast<uint64_t>(height);
  const uint64_t mask_stride = BmpRowStride(width, 1);
  const uint64_t mask_size = mask_stride * static_cast<uint64_t>(height);

  reader.Skip(header_size - (reader.Position()));
  const std::span<const uint8_t> palette = reader.Take(palette_size);
  const std::span<const uint8_t> colours = reader.Take(colour_size);
  const std::span<const uint8_t> mask = reader.Take(mask_size);

  // The colours as a BMP file: file header, a 40-byte header of the colour part alone, the table
  // and the pixels.
  std::vector<uint8_t> bmp;
  const uint64_t offset = kBmpFileHeaderSize + kInfoHeaderSize + palette_size;
  bmp.reserve(offset + colour_size);
  bmp.push_back('B');
  bmp.push_back('M');
  PutU32(bmp, static_cast<uint32_t>(offset + colour_size));
  PutU32(bmp, 0);
  PutU32(bmp, static_cast<uint32_t>(offset));
  PutU32(bmp, kInfoHeaderSize);
  PutU32(bmp, static_cast<uint32_t>(width));
  PutU32(bmp, static_cast<uint32_t>(height));
  PutU16(bmp, 1);
  PutU16(bmp, bit_count);
  for (int i = 0; i < 4; ++i) PutU32(bmp, 0);  // compression, image size, resolution
  PutU32(bmp, static_cast<uint32_t>(palette_entries));
  PutU32(bmp, 0);
  bmp.insert(bmp.end(), palette.begin(), palette.end());
  bmp.insert(bmp.end(), colours.begin(), colours.end());
  TBitmap bitmap = DecodeBmp(bmp);

  // A 32-bit image with any alpha carries its own; otherwise the mask says where it is drawn.
  own_alpha = false;
  if (bit_count == 32) {
    for (int32_t y = 0; y < height && !own_alpha; ++y) {
      const uint32_t* row = bitmap.ScanLine(y);
      for (int32_t x = 0; x < width; ++x) own_alpha = own_alpha || (row[x] >> 24) != 0;
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = bitmap.ScanLine(y);
    // The mask's rows are stored bottom row first, as the colours are.
    const uint8_t* bits = mask.data() + mask_stride * static_cast<uint64_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      if (own_alpha) continue;
      const bool hidden = (bits[x / 8] >> (7 - x % 8)) & 1;
      row[x] = (row[x] & 0xFFFFFF) | (hidden ? 0 : 0xFF000000u);
    }
  }
  return bitmap;
}

CursorImage DecodePlainCursor(std::span<const uint8_t> bytes) {
  ByteReader reader(bytes);
  reader.Require(kDirectorySize);
  const uint16_t reserved = reader.U16();
  const uint16_t type = reader.U16();
  const uint16_t count = reader.U16();
  if (reserved != 0 || (type != kCursorType && type != kIconType)) RaiseInvalid("it is not a cursor file");
  if (count == 0) RaiseInvalid("it holds no image");
  reader.Require(kEntrySize);
  reader.Skip(4);  // width, height, colours, reserved: the bitmap header says
  const uint16_t hotspot_x = reader.U16();
  const uint16_t hotspot_y = reader.U16();
  const uint32_t size = reader.U32();
  const uint32_t offset = reader.U32();
  if (uint64_t{offset} + size > bytes.size()) Raise<EReadError>(kStreamReadErrorMessage);
  CursorImage cursor;
  cursor.bitmap = DecodeCursorBitmap(bytes.subspan(offset, size), cursor.own_alpha);
  if (type == kCursorType) {
    cursor.hotspot_x = hotspot_x;
    cursor.hotspot_y = hotspot_y;
  }
  return cursor;
}

// The chunks of an animated cursor that matter: the frame count of "anih", the first step of
// "seq ", and the frames ("icon" chunks of a "fram" list).
struct AnimatedParts {
  std::optional<uint32_t> frame_count;
  std::optional<uint32_t> first_step;
  std::vector<std::span<const uint8_t>> frames;
};

void ReadChunks(std::span<const uint8_t> bytes, AnimatedParts& parts, int depth, bool in_frames) {
  ByteReader reader(bytes);
  while (reader.Remaining() >= 8) {
    const std::span<const uint8_t> id = reader.Take(4);
    const uint32_t size = reader.U32();
    const std::span<const uint8_t> body = reader.Take(size);
    if (size % 2 == 1 && reader.Remaining() > 0) reader.Skip(1);  // chunks are padded to even sizes
    if (in_frames) {
      if (StartsWith(id, "icon")) parts.frames.push_back(body);
    } else if (StartsWith(id, "anih")) {
      ByteReader header(body);
      header.Skip(4);  // its own size
      parts.frame_count = header.U32();
    } else if (StartsWith(id, "seq ")) {
      if (body.size() >= 4 && !parts.first_step) parts.first_step = ByteReader(body).U32();
    } else if (StartsWith(id, "LIST") && body.size() >= 4 && depth < kMaxListDepth) {
      ReadChunks(body.subspan(4), parts, depth + 1, StartsWith(body, "fram"));
    }
  }
}

std::span<const uint8_t> FirstFrame(std::span<const uint8_t> bytes) {
  ByteReader reader(bytes);
  reader.Skip(4);  // "RIFF"
  const uint32_t size = reader.U32();
  if (!StartsWith(reader.Take(4), "ACON")) RaiseInvalid("it is a RIFF file but no animated cursor");
  // A declared size past the end is read as far as the file goes.
  const uint64_t body = std::min<uint64_t>(uint64_t{size} - std::min<uint32_t>(size, 4), reader.Remaining());
  AnimatedParts parts;
  ReadChunks(reader.Take(body), parts, 0, false);
  if (!parts.frame_count) RaiseInvalid("the animated cursor has no anih header");
  const uint64_t frames = std::min<uint64_t>(*parts.frame_count, parts.frames.size());
  const uint32_t first = parts.first_step.value_or(0);
  if (first >= frames) RaiseInvalid("the animated cursor has no frame " + std::to_string(first));
  return parts.frames[first];
}

}  // namespace

CursorImage DecodeCursor(std::span<const uint8_t> bytes) {
  // Animated or not is told by the content, whatever the name.
  if (StartsWith(bytes, "RIFF")) {
    const std::span<const uint8_t> frame = FirstFrame(bytes);
    if (StartsWith(frame, "RIFF")) RaiseInvalid("a frame of the animated cursor is animated itself");
    return DecodePlainCursor(frame);
  }
  return DecodePlainCursor(bytes);
}

}  // namespace skinslice::classic
