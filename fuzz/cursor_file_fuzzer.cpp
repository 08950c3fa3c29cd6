// Any bytes as a cursor file: the reader either returns an image of 1 to 256 pixels a side whose
// every pixel can be read, or raises one of its errors. Beyond that, the same bytes given as the
// only frame of an animated cursor decode to the same image and hotspot.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "classic/cursor_file.h"
#include "fuzz_check.h"

namespace skinslice::fuzz {
namespace {

constexpr ExpectedError kCursorErrors[] = {
    {"EReadError", kStreamReadErrorMessage},
    {"EInvalidGraphic", "Cursor image is not valid: *"},
    {"EInvalidGraphic", kInvalidBitmapMessage},
    {"EOutOfMemory", kOutOfMemoryMessage},
};

std::optional<classic::CursorImage> Decode(std::span<const uint8_t> bytes) {
  try {
    return classic::DecodeCursor(bytes);
  } catch (const Exception& error) {
    FUZZ_CHECK(IsExpected(error, kCursorErrors));
    return std::nullopt;
  }
}

FUZZ_NO_COVERAGE void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// bytes as the one frame of an animated cursor: anih, then a fram list of one icon chunk.
FUZZ_NO_COVERAGE std::vector<uint8_t> AsOnlyFrame(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> body = {'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h'};
  Put32(body, 36);
  Put32(body, 36);
  Put32(body, 1);
  for (int i = 0; i < 7; ++i) Put32(body, 0);
  const uint32_t padded = static_cast<uint32_t>(bytes.size() + bytes.size() % 2);
  for (const char c : {'L', 'I', 'S', 'T'}) body.push_back(static_cast<uint8_t>(c));
  Put32(body, 12 + padded);
  for (const char c : {'f', 'r', 'a', 'm', 'i', 'c', 'o', 'n'}) body.push_back(static_cast<uint8_t>(c));
  Put32(body, static_cast<uint32_t>(bytes.size()));
  body.insert(body.end(), bytes.begin(), bytes.end());
  if (bytes.size() % 2 == 1) body.push_back(0);
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

FUZZ_NO_COVERAGE bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), sizeof(uint32_t) * static_cast<size_t>(a.Width())) != 0) return false;
  }
  return true;
}

}  // namespace
}  // namespace skinslice::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
  const std::span<const uint8_t> bytes(data, size);
  const auto cursor = fuzz::Decode(bytes);
  if (!cursor) return 0;
  const TBitmap& bitmap = cursor->bitmap;
  FUZZ_CHECK(bitmap.Width() >= 1 && bitmap.Width() <= classic::kMaxCursorSide);
  FUZZ_CHECK(bitmap.Height() >= 1 && bitmap.Height() <= classic::kMaxCursorSide);
  FUZZ_CHECK(cursor->hotspot_x >= 0 && cursor->hotspot_x <= 0xFFFF && cursor->hotspot_y >= 0 && cursor->hotspot_y <= 0xFFFF);
  // A plain cursor decodes alike as the only frame of an animated one.
  if (size < 4 || std::memcmp(data, "RIFF", 4) != 0) {
    const auto framed = fuzz::Decode(fuzz::AsOnlyFrame(bytes));
    FUZZ_CHECK(framed.has_value());
    FUZZ_CHECK(fuzz::SamePixels(framed->bitmap, bitmap));
    FUZZ_CHECK(framed->hotspot_x == cursor->hotspot_x && framed->hotspot_y == cursor->hotspot_y);
  }
  return 0;
}
