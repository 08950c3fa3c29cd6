// Any bytes as a BMP file: the reader either returns a bitmap whose every pixel can be read, or
// raises one of the loader's errors with its fixed message. Nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bmp_declared_size.h"
#include "fuzz_check.h"
#include "imaging/bmp_reader.h"

namespace skinslice::fuzz {
namespace {

constexpr ExpectedError kLoadErrors[] = {
    {"EReadError", kStreamReadErrorMessage},
    {"EInvalidGraphic", kInvalidBitmapMessage},
    {"EOutOfMemory", kOutOfMemoryMessage},
    {"EOSError", "System Error.  Code: *"},
};

bool RaisesScanLineError(const TBitmap& bitmap, int32_t y) {
  try {
    bitmap.ScanLine(y);
  } catch (const EInvalidGraphicOperation& error) {
    return error.Message() == kScanLineRangeMessage;
  }
  return false;
}

// Reads every pixel of every row (the sanitizers check each access); the sum keeps the reads
// from being optimised away.
FUZZ_NO_COVERAGE void ReadEveryPixel(const TBitmap& bitmap) {
  uint32_t sum = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) sum += row[x];
  }
  volatile uint32_t sink = sum;
  static_cast<void>(sink);
}

void CheckBitmap(const TBitmap& bitmap, size_t input_size) {
  FUZZ_CHECK(bitmap.Width() >= 0 && bitmap.Height() >= 0);
  FUZZ_CHECK(bitmap.Empty() == (bitmap.Width() == 0 || bitmap.Height() == 0));
  if (input_size == 0) FUZZ_CHECK(bitmap.Width() == 0 && bitmap.Height() == 0);
  FUZZ_CHECK(RaisesScanLineError(bitmap, -1));
  FUZZ_CHECK(RaisesScanLineError(bitmap, bitmap.Height()));
  if (bitmap.Empty()) {
    FUZZ_CHECK(RaisesScanLineError(bitmap, 0));
    return;
  }
  ReadEveryPixel(bitmap);
}

}  // namespace
}  // namespace skinslice::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
  // Large sheets are passed over for speed; the reader's cap above them is still run.
  if (fuzz::TooSlowToDecode(std::span<const uint8_t>(data, size))) return 0;
  TBitmap bitmap;
  try {
    bitmap = DecodeBmp(std::span<const uint8_t>(data, size));
  } catch (const Exception& error) {
    FUZZ_CHECK(fuzz::IsExpected(error, fuzz::kLoadErrors));
    return 0;
  }
  fuzz::CheckBitmap(bitmap, size);
  return 0;
}
