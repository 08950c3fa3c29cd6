// Bytes that pick an image (size, pixels) and the save settings: the written PNG has the file
// layout the writer promises (signature, one IHDR, IDAT chunks of exactly IdatLimit bytes but
// the last, IEND), every row uses a filter of the set, and libpng decodes the very pixels back.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "input_hash.h"
#include "platform/bitmap.h"
#include "platform/file_stream.h"
#include "png/png_object.h"
#include "support/png_decode.h"

namespace skinslice::fuzz {
namespace {

struct Settings {
  int32_t width = 1;
  int32_t height = 1;
  uint8_t deflate_level = 0;
  uint8_t filter_set = 0;
  bool noise = false;  // incompressible pixels, so the data spans several IDAT chunks
  int32_t idat_limit = 65535;
};

constexpr size_t kSettingsBytes = 5;

uint8_t ByteAt(std::span<const uint8_t> bytes, size_t i) { return i < bytes.size() ? bytes[i] : 0; }

// A noise image costs as much as a hundred small ones, so about one input in 256 makes one,
// picked by a hash of all its bytes: the mutants of a noise input are seldom noise again, and
// noise inputs that libFuzzer keeps cannot come to dominate the inputs it runs.
bool IsNoiseInput(std::span<const uint8_t> bytes) { return (InputHash(bytes) >> 24) == 0; }

Settings ReadSettings(std::span<const uint8_t> bytes) {
  Settings s;
  const uint8_t w = ByteAt(bytes, 0), h = ByteAt(bytes, 1), mode = ByteAt(bytes, 4);
  s.deflate_level = ByteAt(bytes, 2) % 10;
  const uint8_t filters = ByteAt(bytes, 3);
  s.filter_set = (filters & 0x20) != 0 ? kAllRowFilters : static_cast<uint8_t>(filters & kAllRowFilters);
  s.idat_limit = 65535 + ((mode >> 4) & 7) * 4099;
  s.noise = IsNoiseInput(bytes);
  if (s.noise) {
    // A row or more taller than the raw data needs to exceed IdatLimit: the (incompressible)
    // data then spans two IDAT chunks at any level.
    s.width = 160 + (w & 31);
    s.height = s.idat_limit / (3 * s.width + 1) + 2 + (h & 3);
  } else {
    s.width = 1 + (w & 31);
    s.height = 1 + (h & 31);
  }
  return s;
}

FUZZ_NO_COVERAGE TBitmap MakeBitmap(const Settings& s, std::span<const uint8_t> pixel_bytes) {
  TBitmap bitmap;
  bitmap.SetSize(s.width, s.height);
  uint32_t state = 0x9E3779B9u;
  for (uint8_t b : pixel_bytes) state = (state ^ b) * 0x01000193u;
  size_t next = 0;
  for (int32_t y = 0; y < s.height; ++y) {
    uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < s.width; ++x) {
      if (s.noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        row[x] = state;
      } else if (!pixel_bytes.empty()) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t{pixel_bytes[next++ % pixel_bytes.size()]} << (8 * i);
        row[x] = value;
      }
    }
  }
  return bitmap;
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct Chunk {
  std::string_view type;
  std::span<const uint8_t> data;
};

// Splits the file into chunks, checking the signature and every CRC (with zlib's CRC-32).
std::vector<Chunk> ParseChunks(const std::vector<uint8_t>& file) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  FUZZ_CHECK(file.size() >= sizeof kSignature && std::memcmp(file.data(), kSignature, sizeof kSignature) == 0);
  std::vector<Chunk> chunks;
  size_t at = sizeof kSignature;
  while (at < file.size()) {
    FUZZ_CHECK(file.size() - at >= 12);
    const uint32_t length = BigEndian32(&file[at]);
    FUZZ_CHECK(length <= file.size() - at - 12);
    const uint8_t* type = &file[at + 4];
    const uLong crc = crc32(crc32(0, nullptr, 0), type, static_cast<uInt>(4 + length));
    FUZZ_CHECK(BigEndian32(type + 4 + length) == crc);
    chunks.push_back({std::string_view(reinterpret_cast<const char*>(type), 4), {type + 4, length}});
    at += 12 + length;
  }
  return chunks;
}

void CheckLayout(const std::vector<Chunk>& chunks, const Settings& s) {
  FUZZ_CHECK(chunks.size() >= 3);
  FUZZ_CHECK(chunks.front().type == "IHDR" && chunks.front().data.size() == 13);
  const uint8_t* ihdr = chunks.front().data.data();
  FUZZ_CHECK(BigEndian32(ihdr) == static_cast<uint32_t>(s.width));
  FUZZ_CHECK(BigEndian32(ihdr + 4) == static_cast<uint32_t>(s.height));
  static constexpr uint8_t kTruecolour8[] = {8, 2, 0, 0, 0};
  FUZZ_CHECK(std::memcmp(ihdr + 8, kTruecolour8, sizeof kTruecolour8) == 0);
  FUZZ_CHECK(chunks.back().type == "IEND" && chunks.back().data.empty());
  for (size_t i = 1; i + 1 < chunks.size(); ++i) {
    FUZZ_CHECK(chunks[i].type == "IDAT");
    const size_t length = chunks[i].data.size();
    const bool last = i + 2 == chunks.size();
    FUZZ_CHECK(last ? (length >= 1 && length <= static_cast<size_t>(s.idat_limit))
                    : length == static_cast<size_t>(s.idat_limit));
  }
}

// Inflates the image data and checks each row's filter-type byte against the set.
void CheckFilterTypes(const std::vector<Chunk>& chunks, const Settings& s) {
  std::vector<uint8_t> compressed;
  for (size_t i = 1; i + 1 < chunks.size(); ++i)
    compressed.insert(compressed.end(), chunks[i].data.begin(), chunks[i].data.end());
  const size_t row_bytes = 1 + 3 * static_cast<size_t>(s.width);
  std::vector<uint8_t> raw(row_bytes * static_cast<size_t>(s.height) + 1);
  uLongf raw_size = raw.size();
  FUZZ_CHECK(uncompress(raw.data(), &raw_size, compressed.data(), compressed.size()) == Z_OK);
  FUZZ_CHECK(raw_size == raw.size() - 1);
  const bool single = s.filter_set != 0 && (s.filter_set & (s.filter_set - 1)) == 0;
  for (int32_t y = 0; y < s.height; ++y) {
    const uint8_t filter = raw[static_cast<size_t>(y) * row_bytes];
    FUZZ_CHECK(filter <= 4);
    FUZZ_CHECK(filter == 0 || (s.filter_set >> filter & 1) != 0);
    // One filter in the set is used unscored on every row (None alone, or no set, gives None).
    if (single) FUZZ_CHECK(s.filter_set == (1u << filter));
    if (s.filter_set == 0) FUZZ_CHECK(filter == 0);
  }
}

FUZZ_NO_COVERAGE void CheckPixels(const std::vector<uint8_t>& file, const TBitmap& bitmap) {
  const test::DecodedPng decoded = test::DecodePng(file);
  FUZZ_CHECK(decoded.width == static_cast<uint32_t>(bitmap.Width()));
  FUZZ_CHECK(decoded.height == static_cast<uint32_t>(bitmap.Height()));
  const uint8_t* rgb = decoded.rgb.data();
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x, rgb += 3) {
      FUZZ_CHECK(rgb[0] == (row[x] >> 16 & 0xFF) && rgb[1] == (row[x] >> 8 & 0xFF) && rgb[2] == (row[x] & 0xFF));
    }
  }
}

std::vector<uint8_t> Write(TPNGObject& png) {
  TMemoryStream stream;
  png.WriteToStream(stream);
  return stream.Bytes();
}

}  // namespace
}  // namespace skinslice::fuzz

// Every input allocates and frees two deflate states and a libpng decoder. ASan's default
// quarantine of 256 MB keeps all that memory cold and costs a quarter of the speed; 16 MB still
// holds far more than one input frees.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
  const std::span<const uint8_t> bytes(data, size);
  const fuzz::Settings settings = fuzz::ReadSettings(bytes);
  const TBitmap bitmap = fuzz::MakeBitmap(
      settings, size > fuzz::kSettingsBytes ? bytes.subspan(fuzz::kSettingsBytes) : bytes.subspan(size));

  TPNGObject png;
  png.CopyIn(bitmap);
  png.SetDeflateLevel(settings.deflate_level);
  png.SetRowFilterSet(settings.filter_set);
  png.SetIdatLimit(settings.idat_limit);
  FUZZ_CHECK(png.IdatLimit() == settings.idat_limit);
  const std::vector<uint8_t> file = fuzz::Write(png);

  const auto chunks = fuzz::ParseChunks(file);
  fuzz::CheckLayout(chunks, settings);
  fuzz::CheckFilterTypes(chunks, settings);
  fuzz::CheckPixels(file, bitmap);
  // The object is left as it was: writing it again gives the same bytes.
  FUZZ_CHECK(fuzz::Write(png) == file);
  return 0;
}
