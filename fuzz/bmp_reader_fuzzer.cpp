// Any bytes as a BMP file: the reader either returns a bitmap whose every pixel can be read, or
// raises one of the loader's errors with its fixed message. Nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <span>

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
  // Every pixel of every row is read (the sanitizers check each access); the sum keeps the
  // reads from being optimised away.
  uint32_t sum = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) sum += row[x];
  }
  volatile uint32_t sink = sum;
  static_cast<void>(sink);
}

}  // namespace
}  // namespace skinslice::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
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
