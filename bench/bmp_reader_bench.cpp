// The BMP reader on 4096 × 4096 sheets beside a plain read of the same file, and the reader's
// time on hostile files:
//   BmpRead/plain_read/<sheet>     open, read every byte into a new buffer, close
//   BmpRead/ReadFileBytes/<sheet>  the program's own whole-file read
//   BmpRead/LoadBitmap32/<sheet>   the program's load: the file to a 32-bit bitmap
//   BmpRead/DecodeBmp/<sheet>      decoding alone, from bytes already in memory
//   BmpRead/plain_read_and_touch, BmpRead/new_bitmap_touch, BmpRead/plain_read_then_DecodeBmp:
//                                  what bounds the load (see each)
//   BmpHostile/<case>              DecodeBmp on a small file built to cost the reader dearly
// Bytes processed are the file's bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_images.h"
#include "imaging/bitmap_ops.h"
#include "imaging/bmp_reader.h"
#include "platform/exceptions.h"
#include "platform/input_files.h"
#include "support/bmp_writer.h"

namespace skinslice::bench {
namespace {

namespace fs = std::filesystem;
using test::BmpCompression;
using test::BmpOptions;
using test::BmpPicture;
using test::WriteBmp;

constexpr int32_t kSheetSide = 4096;

// A folder for the sheet files, removed when the program ends.
class SheetFolder {
public:
  SheetFolder() {
    std::string pattern = (fs::temp_directory_path() / "skinslice-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~SheetFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

private:
  fs::path path_;
};

BmpPicture PictureOf(const TBitmap& bitmap) {
  BmpPicture picture{bitmap.Width(), bitmap.Height(), {}};
  picture.pixels.reserve(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    picture.pixels.insert(picture.pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
  }
  return picture;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

enum class Sheet { k24Bit, kRle8 };

const char* SheetName(Sheet sheet) { return sheet == Sheet::k24Bit ? "24bit" : "rle8"; }

// The sheet's file, written on first use: interface art, stored with 24 bits per pixel or as
// 8-bit run-length data.
const std::string& SheetFile(Sheet sheet) {
  static SheetFolder folder;
  static std::string files[2];
  std::string& file = files[sheet == Sheet::k24Bit ? 0 : 1];
  if (file.empty()) {
    const BmpPicture picture = PictureOf(MakeBenchImage(ImageKind::kFlat, kSheetSide, kSheetSide));
    const BmpOptions options = sheet == Sheet::k24Bit ? BmpOptions().Bits(24)
                                                      : BmpOptions().Bits(8).Compress(BmpCompression::kRle8);
    const fs::path path = folder.Path() / (std::string("sheet-") + SheetName(sheet) + ".bmp");
    WriteFile(path, WriteBmp(picture, options));
    file = path.string();
  }
  return file;
}

int64_t FileSize(const std::string& file) { return static_cast<int64_t>(fs::file_size(file)); }

struct FileBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};

// The least any loader must do: open, size, read every byte into fresh memory, close. The
// memory is not cleared first (the read fills it).
FileBuffer PlainRead(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + file);
  const auto size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
  ::lseek(fd, 0, SEEK_SET);
  FileBuffer buffer{std::make_unique_for_overwrite<uint8_t[]>(size), 0};
  while (buffer.size < size) {
    const ssize_t got = ::read(fd, buffer.bytes.get() + buffer.size, size - buffer.size);
    if (got <= 0) break;
    buffer.size += static_cast<size_t>(got);
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer.bytes.get());
  return buffer;
}

constexpr size_t kPageSize = 4096;

// A sheet is loaded once in a run, into memory the process has not used before. So that every
// iteration pays for that, and not only the first, the heap gives its free memory back to the
// system before each one (untimed); otherwise the result would depend on what earlier
// benchmarks left in the heap.
void StartFresh(benchmark::State& state) {
#if defined(__GLIBC__)
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
#else
  (void)state;
#endif
}

void PlainReadBench(benchmark::State& state, Sheet sheet) {
  const std::string& file = SheetFile(sheet);
  for (auto _ : state) {
    StartFresh(state);
    benchmark::DoNotOptimize(PlainRead(file).size);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
}

// What bounds a loader beyond the plain read: the first look at each page of the bytes just
// read, and the first write to each page of a new bitmap of the sheet's size. Where a first
// touch of a page is dear (a virtual machine that maps pages lazily), these dominate.
void PlainReadAndTouchBench(benchmark::State& state, Sheet sheet) {
  const std::string& file = SheetFile(sheet);
  for (auto _ : state) {
    StartFresh(state);
    const FileBuffer buffer = PlainRead(file);
    unsigned sum = 0;
    for (size_t at = 0; at < buffer.size; at += kPageSize) sum += buffer.bytes[at];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
}

void NewBitmapTouchBench(benchmark::State& state) {
  for (auto _ : state) {
    StartFresh(state);
    TBitmap bitmap;
    bitmap.SetSize(kSheetSide, kSheetSide);
    for (int32_t y = 0; y < kSheetSide; ++y) {
      uint32_t* row = bitmap.ScanLine(y);
      for (int32_t x = 0; x < kSheetSide; x += kPageSize / sizeof(uint32_t)) row[x] = 1;
    }
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
}

// The decoder fed from the plain read: LoadBitmap32 as it would be with a read buffer that is
// not cleared before the read fills it.
void PlainReadThenDecodeBench(benchmark::State& state, Sheet sheet) {
  const std::string& file = SheetFile(sheet);
  for (auto _ : state) {
    StartFresh(state);
    const FileBuffer buffer = PlainRead(file);
    const TBitmap bitmap = DecodeBmp(std::span<const uint8_t>(buffer.bytes.get(), buffer.size));
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
}

void ReadFileBytesBench(benchmark::State& state, Sheet sheet) {
  const std::string& file = SheetFile(sheet);
  for (auto _ : state) {
    StartFresh(state);
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
}

void LoadBitmap32Bench(benchmark::State& state, Sheet sheet) {
  const std::string& file = SheetFile(sheet);
  for (auto _ : state) {
    StartFresh(state);
    const TBitmap bitmap = LoadBitmap32(file);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
}

void DecodeBmpBench(benchmark::State& state, Sheet sheet) {
  const std::string& file = SheetFile(sheet);
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  for (auto _ : state) {
    StartFresh(state);
    const TBitmap bitmap = DecodeBmp(bytes);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
}

// Hostile files: each is a small valid file patched where a fuzzer or an attacker would.
std::vector<uint8_t> HugeDeclaredTinyData(uint32_t side) {
  std::vector<uint8_t> bytes = WriteBmp(BmpPicture{1, 1, {0x00336699}}, BmpOptions().Bits(24));
  test::PatchU32(bytes, test::kBmpWidthField, side);
  test::PatchU32(bytes, test::kBmpHeightField, side);
  return bytes;
}

// An RLE8 stream of deltas that run the position far past the row's end, then up past the top.
std::vector<uint8_t> RunawayDeltas() {
  std::vector<uint8_t> stream;
  for (int i = 0; i < 250'000; ++i) stream.insert(stream.end(), {0, 2, 255, 0});
  for (int i = 0; i < 20; ++i) stream.insert(stream.end(), {0, 2, 0, 255});
  std::vector<uint8_t> bytes =
      WriteBmp(BmpPicture{1, 1, {0}}, BmpOptions().Bits(8).Compress(BmpCompression::kRle8).PixelData(stream));
  test::PatchU32(bytes, test::kBmpWidthField, kSheetSide);
  test::PatchU32(bytes, test::kBmpHeightField, kSheetSide);
  return bytes;
}

std::vector<uint8_t> HugeColourCount() {
  std::vector<uint8_t> bytes = WriteBmp(BmpPicture{1, 1, {0}}, BmpOptions().Bits(8));
  test::PatchU32(bytes, test::kBmpColorsUsedField, 0x80000000u);
  return bytes;
}

enum class Outcome { kDecoded, kOutOfMemory, kReadError, kOtherError };

Outcome DecodeOutcome(const std::vector<uint8_t>& bytes) {
  try {
    const TBitmap bitmap = DecodeBmp(bytes);
    benchmark::DoNotOptimize(bitmap.Width());
    return Outcome::kDecoded;
  } catch (const EOutOfMemory&) {
    return Outcome::kOutOfMemory;
  } catch (const EReadError&) {
    return Outcome::kReadError;
  } catch (const Exception&) {
    return Outcome::kOtherError;
  }
}

void HostileBench(benchmark::State& state, std::vector<uint8_t> (*make)(), Outcome expected) {
  const std::vector<uint8_t> bytes = make();
  for (auto _ : state) {
    if (DecodeOutcome(bytes) != expected) {
      state.SkipWithError("the reader did not end as it should");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

int RegisterBmpBenchmarks() {
  for (const Sheet sheet : {Sheet::k24Bit, Sheet::kRle8}) {
    const std::string suffix = std::string("/") + SheetName(sheet);
    benchmark::RegisterBenchmark(("BmpRead/plain_read" + suffix).c_str(), PlainReadBench, sheet)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BmpRead/ReadFileBytes" + suffix).c_str(), ReadFileBytesBench, sheet)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BmpRead/LoadBitmap32" + suffix).c_str(), LoadBitmap32Bench, sheet)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BmpRead/DecodeBmp" + suffix).c_str(), DecodeBmpBench, sheet)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BmpRead/plain_read_and_touch/24bit", PlainReadAndTouchBench, Sheet::k24Bit)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BmpRead/plain_read_then_DecodeBmp/24bit", PlainReadThenDecodeBench, Sheet::k24Bit)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BmpRead/new_bitmap_touch/4096x4096", NewBitmapTouchBench)
      ->Unit(benchmark::kMillisecond);
  // 4096 × 4096 is the largest sheet the reader accepts; the next is refused before allocating.
  benchmark::RegisterBenchmark(
      "BmpHostile/huge_declared_tiny_data/4096x4096", HostileBench, +[] { return HugeDeclaredTinyData(kSheetSide); },
      Outcome::kDecoded)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(
      "BmpHostile/huge_declared_tiny_data/2147483647x2147483647", HostileBench,
      +[] { return HugeDeclaredTinyData(0x7FFFFFFF); }, Outcome::kOutOfMemory)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BmpHostile/rle8_runaway_deltas/4096x4096", HostileBench, RunawayDeltas,
                               Outcome::kDecoded)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BmpHostile/colour_count_2^31", HostileBench, HugeColourCount,
                               Outcome::kReadError)
      ->Unit(benchmark::kMicrosecond);
  return 0;
}

[[maybe_unused]] const int kRegistered = RegisterBmpBenchmarks();

}  // namespace
}  // namespace skinslice::bench
