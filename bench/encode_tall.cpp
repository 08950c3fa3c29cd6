// encode_tall WIDTH HEIGHT [FILE [KIND]]: generates one bitmap of WIDTH × HEIGHT (KIND flat,
// gradient or noisy; default flat interface art) and saves it as the program saves every piece
// (deflate level 9, all five filters) to FILE (default /dev/null). Run under /usr/bin/time -v at
// two heights: the difference in peak memory must be the bitmap and the capture's image buffer,
// nothing else that grows with the height.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_images.h"
#include "imaging/bitmap_ops.h"
#include "platform/exceptions.h"
#include "platform/heap_policy.h"

int main(int argc, char** argv) {
  skinslice::RetainFreedHeapMemory();  // as the program's main does
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: encode_tall WIDTH HEIGHT [FILE [flat|gradient|noisy]]\n");
    return 2;
  }
  const long width = std::strtol(argv[1], nullptr, 10);
  const long height = std::strtol(argv[2], nullptr, 10);
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
    std::fprintf(stderr, "encode_tall: WIDTH and HEIGHT must be positive 32-bit numbers\n");
    return 2;
  }
  const std::string file = argc >= 4 ? argv[3] : "/dev/null";
  using skinslice::bench::ImageKind;
  ImageKind kind = ImageKind::kFlat;
  if (argc == 5) {
    bool known = false;
    for (const ImageKind candidate : {ImageKind::kFlat, ImageKind::kGradient, ImageKind::kNoisy}) {
      if (skinslice::bench::ImageKindName(candidate) == argv[4]) {
        kind = candidate;
        known = true;
      }
    }
    if (!known) {
      std::fprintf(stderr, "encode_tall: KIND must be flat, gradient or noisy\n");
      return 2;
    }
  }
  try {
    const skinslice::TBitmap bitmap =
        skinslice::bench::MakeBenchImage(kind, static_cast<int32_t>(width), static_cast<int32_t>(height));
    skinslice::SaveBitmapAsPng(bitmap, file);
  } catch (const skinslice::Exception& error) {
    std::fprintf(stderr, "encode_tall: %s: %s\n", error.ClassName(), error.what());
    return 1;
  }
  // The image buffers, for the report: the bitmap at 4 bytes a pixel, the capture's buffer at
  // 3 bytes a pixel in rows padded to 4 bytes.
  const unsigned long long bitmap_bytes = 4ull * width * height;
  const unsigned long long capture_bytes = ((3ull * width + 3) / 4 * 4) * height;
  std::printf("%ld x %ld: bitmap %llu bytes, capture buffer %llu bytes\n", width, height, bitmap_bytes, capture_bytes);
  return 0;
}
