// Helpers shared by the PNG writer's tests: chunk parsing, hex byte texts, bitmap fixtures and
// a plain zlib round (an oracle independent of the writer's own stream handling).
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace skinslice::test {

// Supplies test inputs and takes writer output apart again. Hex, MakeBitmap and Noise build bytes
// and images, while ParseChunks, JoinIdat and Inflate lead from a finished file to its
// uncompressed image data, in that order. Deflate gives a reference stream made by zlib directly.
// Malformed files and zlib errors are thrown as std::runtime_error, but a wrong chunk CRC is only
// recorded in crc_ok for the test to check.
inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  // Tokens are split at whitespace, and empty text gives no bytes. A token that is not hex makes
  // stoul throw; a value above FF keeps only its low eight bits.
  std::string token;
  while (in >> token) bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
  return bytes;
}

inline const std::vector<uint8_t> kSignature = Hex("89 50 4E 47 0D 0A 1A 0A");

// data holds the payload alone, without the length, type or CRC fields around it.
struct ParsedChunk {
  std::string type;
  std::vector<uint8_t> data;
  bool crc_ok = false;
};

// Reads four bytes, so the caller checks the bounds. Widening to uint32_t first keeps a top byte
// of 80 or more from shifting into the sign bit of an int.
inline uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Splits a PNG file into its chunks; the CRC is checked with zlib's crc32.
inline std::vector<ParsedChunk> ParseChunks(const std::vector<uint8_t>& file) {
  // The size test comes first so that the comparison never reads past a short file.
  if (file.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
    throw std::runtime_error("no PNG signature");
  }
  std::vector<ParsedChunk> chunks;
  size_t at = 8;
  while (at < file.size()) {
    // 12 is the size of a chunk without data: 4 bytes each for length, type and CRC.
    if (file.size() - at < 12) throw std::runtime_error("truncated chunk");
    const uint32_t length = ReadBigEndian32(&file[at]);
    // Subtracting from what is left avoids a sum that could overflow. With 20 bytes left, a length
    // of 8 fits and 9 throws.
    if (file.size() - at - 12 < length) throw std::runtime_error("truncated chunk data");
    ParsedChunk chunk;
    chunk.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
    chunk.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    // The CRC covers the type and the data but not the length field, hence the start at offset 4
    // and the count of 4 + length.
    const uLong crc = crc32(0, &file[at + 4], 4 + length);
    chunk.crc_ok = crc == ReadBigEndian32(&file[at + 8 + length]);
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

inline std::vector<std::string> ChunkTypes(const std::vector<ParsedChunk>& chunks) {
  std::vector<std::string> types;
  for (const auto& chunk : chunks) types.push_back(chunk.type);
  return types;
}

// The data of all IDAT chunks, joined.
inline std::vector<uint8_t> JoinIdat(const std::vector<ParsedChunk>& chunks) {
  // A zlib stream may be cut between IDAT chunks at any byte, so the pieces are joined in file
  // order before inflating.
  std::vector<uint8_t> data;
  for (const auto& chunk : chunks) {
    if (chunk.type == "IDAT") data.insert(data.end(), chunk.data.begin(), chunk.data.end());
  }
  return data;
}

// A 32-bit bitmap whose pixel (x, y) is pixel(x, y), row 0 on top.
inline TBitmap MakeBitmap(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  // An empty bitmap has no rows to fill, so it is returned before ScanLine is called.
  if (bitmap.Empty()) return bitmap;
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) row[x] = pixel(x, y);
  }
  return bitmap;
}

// Deterministic noise (a 32-bit xorshift).
class Noise {
public:
  // Xorshift would stay at 0 forever from a zero state, so seed 0 is replaced and gives the same
  // sequence as seed 1.
  explicit Noise(uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

private:
  uint32_t state_;
};

inline std::vector<uint8_t> Inflate(const std::vector<uint8_t>& compressed) {
  // Zeroed allocator fields make zlib use its default memory functions.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit");
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(1 << 16);
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  int code = Z_OK;
  while (code != Z_STREAM_END) {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    code = inflate(&stream, Z_NO_FLUSH);
    // A truncated stream ends up here too: once input runs out, inflate reports Z_BUF_ERROR
    // instead of reaching the end. The state is freed before throwing.
    if (code != Z_OK && code != Z_STREAM_END) {
      inflateEnd(&stream);
      throw std::runtime_error("inflate failed");
    }
    // avail_out is the unused part of the buffer, so only the bytes produced in this pass are
    // appended.
    out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
  }
  const bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  if (trailing) throw std::runtime_error("bytes after the deflate stream");
  return out;
}

// One-shot zlib stream at level, window 15, memory level 8, default strategy.
inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound gives the largest possible output, which lets a single Z_FINISH call complete the
  // stream.
  std::vector<uint8_t> out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int code = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (code != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  // Cuts off the part of the bound that was not used.
  out.erase(out.end() - static_cast<std::ptrdiff_t>(stream.avail_out), out.end());
  return out;
}

}  // namespace skinslice::test
