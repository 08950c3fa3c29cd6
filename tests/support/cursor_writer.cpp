/*
 * Builds cursor files in memory: a single picture as a one-image file, or several such files as
 * the frames of an animated RIFF cursor. Both nest from the inside out, since each size field
 * precedes the content it measures: the content goes into its own vector first and is appended
 * after its length. PatternCursor supplies a repeatable picture for the first writer, whose result
 * can serve as a frame for the second.
 */
#include "support/cursor_writer.h"

#include <string_view>

namespace skinslice::test {
namespace {

void U16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>& out, uint32_t v) {
  U16(out, v & 0xFFFF);
  U16(out, v >> 16);
}
// Appended byte by byte: g++ 12 warns wrongly about overflows in vector::insert of bytes here.
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  for (const uint8_t b : bytes) out.push_back(b);
}
void Text(std::vector<uint8_t>& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<uint8_t>(c));
}
// Counts from the row's start, not from the vector's: a row of 5 bytes gets 3 zeros.
void Pad(std::vector<uint8_t>& out, size_t from) {
  while ((out.size() - from) % 4 != 0) out.push_back(0);
}

void Chunk(std::vector<uint8_t>& out, std::string_view id, const std::vector<uint8_t>& body) {
  Text(out, id);
  // The length leaves out the padding byte that keeps the next chunk on an even offset.
  U32(out, static_cast<uint32_t>(body.size()));
  Append(out, body);
  if (body.size() % 2 == 1) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> CursorFileBytes(const CursorPicture& p) {
  std::vector<uint8_t> image;
  U32(image, 40);
  U32(image, static_cast<uint32_t>(p.width));
  // The height covers the colour rows and the mask rows together, so it is twice the picture's.
  U32(image, static_cast<uint32_t>(2 * p.height));
  U16(image, 1);
  U16(image, p.bit_count);
  for (int i = 0; i < 4; ++i) U32(image, 0);
  U32(image, p.bit_count <= 8 ? static_cast<uint32_t>(p.palette.size()) : 0);
  U32(image, 0);
  for (const uint32_t colour : p.palette) U32(image, colour & 0xFFFFFF);
  // Colour rows, bottom row first, each padded to 4 bytes.
  for (int32_t y = p.height - 1; y >= 0; --y) {
    const size_t start = image.size();
    uint32_t bits = 0;
    int filled = 0;
    for (int32_t x = 0; x < p.width; ++x) {
      const uint32_t v = p.pixels[static_cast<size_t>(y * p.width + x)];
      if (p.bit_count >= 24) {
        image.push_back(static_cast<uint8_t>(v));
        image.push_back(static_cast<uint8_t>(v >> 8));
        image.push_back(static_cast<uint8_t>(v >> 16));
        if (p.bit_count == 32) image.push_back(static_cast<uint8_t>(v >> 24));
        continue;
      }
      // Earlier pixels end up in higher bits: at 4 bits, 3 and 10 give 0x3A. The value is not
      // masked, so it must be below 2 to the power of bit_count, or it would spill into its
      // neighbour; filled reaches exactly 8 only if the bit count divides 8.
      bits = (bits << p.bit_count) | v;
      filled += p.bit_count;
      if (filled == 8) {
        image.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        filled = 0;
      }
    }
    // Moves an unfinished byte's pixels to its top: a lone 4-bit 5 becomes 0x50.
    if (filled > 0) image.push_back(static_cast<uint8_t>(bits << (8 - filled)));
    Pad(image, start);
  }
  // The mask, 1 bit a pixel, bottom row first.
  for (int32_t y = p.height - 1; y >= 0; --y) {
    const size_t start = image.size();
    for (int32_t x = 0; x < p.width; x += 8) {
      uint8_t byte = 0;
      for (int32_t i = 0; i < 8 && x + i < p.width; ++i) {
        // A set bit hides the pixel, and the leftmost pixel of eight has the top bit. At width 10
        // the second byte uses only its upper two bits.
        if (p.hidden[static_cast<size_t>(y * p.width + x + i)]) byte |= static_cast<uint8_t>(0x80 >> i);
      }
      image.push_back(byte);
    }
    Pad(image, start);
  }
  std::vector<uint8_t> file;
  U16(file, 0);
  U16(file, p.type);
  U16(file, 1);
  // One byte per dimension: 256 is stored as 0, which the format reads as 256.
  file.push_back(static_cast<uint8_t>(p.width));
  file.push_back(static_cast<uint8_t>(p.height));
  file.push_back(0);
  file.push_back(0);
  U16(file, p.hotspot_x);
  U16(file, p.hotspot_y);
  U32(file, static_cast<uint32_t>(image.size()));
  // The image follows the 6-byte header and its single 16-byte directory entry.
  U32(file, 22);
  Append(file, image);
  return file;
}

std::vector<uint8_t> AnimatedCursorBytes(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint32_t>& seq,
                                         bool in_info, bool with_header) {
  std::vector<uint8_t> body;
  Text(body, "ACON");
  if (with_header) {
    std::vector<uint8_t> header;
    // The header's own length: nine 32-bit fields.
    U32(header, 36);
    U32(header, static_cast<uint32_t>(frames.size()));
    // Steps, not frames: two frames played as 0, 1, 0 count three steps.
    U32(header, static_cast<uint32_t>(seq.empty() ? frames.size() : seq.size()));
    for (int i = 0; i < 4; ++i) U32(header, 0);
    U32(header, 10);  // display rate, 1/60 s
    U32(header, seq.empty() ? 1 : 3);  // flags: icon frames, a sequence
    Chunk(body, "anih", header);
  }
  if (!seq.empty()) {
    std::vector<uint8_t> steps;
    // Frame numbers go out as given, without a check against the number of frames.
    for (const uint32_t s : seq) U32(steps, s);
    Chunk(body, "seq ", steps);
  }
  std::vector<uint8_t> list;
  Text(list, "fram");
  for (const auto& frame : frames) Chunk(list, "icon", frame);
  // Puts the frame list one level deeper, inside an INFO list and behind a title chunk, instead of
  // directly in the body.
  if (in_info) {
    std::vector<uint8_t> info;
    Text(info, "INFO");
    Chunk(info, "INAM", std::vector<uint8_t>(2, 'x'));
    Chunk(info, "LIST", list);
    Chunk(body, "LIST", info);
  } else {
    Chunk(body, "LIST", list);
  }
  std::vector<uint8_t> file;
  Text(file, "RIFF");
  U32(file, static_cast<uint32_t>(body.size()));
  Append(file, body);
  return file;
}

CursorPicture PatternCursor(int32_t width, int32_t height, uint16_t bit_count) {
  CursorPicture p;
  p.width = width;
  p.height = height;
  p.bit_count = bit_count;
  if (bit_count <= 8) {
    // The lowest byte grows by one per entry, so even 256 entries all differ.
    for (uint32_t i = 0; i < (1u << bit_count); ++i) p.palette.push_back((0x102030u + i * 0x050301u) & 0xFFFFFF);
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t k = static_cast<uint32_t>(x * 3 + y * 5);
      // The remainder keeps indices within the palette, as CursorFileBytes needs: at 4 bits, x =
      // 2, y = 2 gives 16, so index 0.
      p.pixels.push_back(bit_count <= 8 ? k % (1u << bit_count) : (0x203040u + k * 0x010203u) & 0xFFFFFF);
      // Hides every fifth pixel of a row, shifted from row to row: x = 0 and 5 in row 0, x = 3 in
      // row 1.
      p.hidden.push_back((x + 2 * y) % 5 == 0);
    }
  }
  return p;
}

}  // namespace skinslice::test
