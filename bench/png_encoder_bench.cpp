// The PNG encoder beside its limit and its peer, on the same pictures in the same run:
//   Encode/ours/<kind>/<size>        capture + filters + deflate + chunks into a memory stream
//   Encode/zlib_alone/<kind>/<size>  deflate alone over the identical filtered byte stream
//   Encode/libpng/<kind>/<size>      libpng writing the same bitmap, same zlib settings, all filters
// Bytes processed are the raw RGB bytes (width × height × 3); the counter "compressed" is the
// output size (the whole file, or the zlib stream for zlib alone).
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_images.h"
#include "png/png_object.h"
#include "png/row_filters.h"

namespace skinslice::bench {
namespace {

constexpr int kLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

std::vector<uint8_t> EncodeOurs(const TBitmap& bitmap) {
  TPNGObject png;
  png.CopyIn(bitmap);
  // The settings of the program's every save.
  png.SetDeflateLevel(kLevel);
  png.SetRowFilterSet(kAllRowFilters);
  TMemoryStream stream;
  png.WriteToStream(stream);
  return stream.Bytes();
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The data of every IDAT chunk of a PNG file, joined: the zlib stream.
std::vector<uint8_t> JoinIdatData(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> stream;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndian32(&file[at]);
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
      stream.insert(stream.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + size_t{length};
  }
  return stream;
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& compressed, size_t expected_size) {
  std::vector<uint8_t> out(expected_size);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit failed");
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int code = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  if (code != Z_STREAM_END || z.total_out != expected_size) throw std::runtime_error("our output does not inflate");
  return out;
}

// deflate alone, at the encoder's settings, in one call over the whole stream into a buffer
// large enough for all of it: nothing around it but deflateInit and deflateEnd.
size_t DeflateAlone(const std::vector<uint8_t>& input, std::vector<uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int code = deflate(&z, Z_FINISH);
  const size_t size = z.total_out;
  deflateEnd(&z);
  if (code != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return size;
}

struct LibpngSink {
  std::vector<uint8_t> bytes;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<LibpngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

void FlushSink(png_structp) {}

// libpng from the same 32-bit bitmap: it drops the fourth byte and swaps blue and red itself,
// as our capture does. Nothing with a destructor lives between setjmp and a longjmp.
bool EncodeLibpng(const TBitmap& bitmap, LibpngSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, WriteToSink, FlushSink);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kLevel);
  png_set_compression_window_bits(png, kWindowBits);
  png_set_compression_mem_level(png, kMemLevel);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(bitmap.ScanLine(y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Everything a case needs, made once and outside the timed loops.
struct EncoderInput {
  TBitmap bitmap;
  std::vector<uint8_t> filtered;  // the filter-type bytes and filtered rows our encoder deflates
  size_t our_file_size = 0;
};

const EncoderInput& Input(ImageKind kind, int32_t size) {
  static std::map<std::pair<ImageKind, int32_t>, std::unique_ptr<EncoderInput>> cache;
  auto& slot = cache[{kind, size}];
  if (slot == nullptr) {
    auto input = std::make_unique<EncoderInput>();
    input->bitmap = MakeBenchImage(kind, size, size);
    const std::vector<uint8_t> file = EncodeOurs(input->bitmap);
    const std::vector<uint8_t> stream = JoinIdatData(file);
    input->filtered = Inflate(stream, (size_t{1} + 3 * static_cast<size_t>(size)) * static_cast<size_t>(size));
    input->our_file_size = file.size();
    // The limit must deflate exactly what we deflate: the same input gives the same stream.
    std::vector<uint8_t> out(deflateBound(nullptr, input->filtered.size()));
    out.resize(DeflateAlone(input->filtered, out));
    if (out != stream) throw std::runtime_error("zlib alone does not reproduce our IDAT data");
    slot = std::move(input);
  }
  return *slot;
}

int64_t RawBytes(int32_t size) { return int64_t{size} * size * 3; }

void EncodeOursBench(benchmark::State& state, ImageKind kind, int32_t size) {
  const EncoderInput& input = Input(kind, size);
  size_t compressed = 0;
  for (auto _ : state) {
    TPNGObject png;
    png.CopyIn(input.bitmap);
    png.SetDeflateLevel(kLevel);
    png.SetRowFilterSet(kAllRowFilters);
    TMemoryStream stream;
    png.WriteToStream(stream);
    compressed = stream.Bytes().size();
    benchmark::DoNotOptimize(stream.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * RawBytes(size));
  state.counters["compressed"] = static_cast<double>(compressed);
}

void ZlibAloneBench(benchmark::State& state, ImageKind kind, int32_t size) {
  const EncoderInput& input = Input(kind, size);
  std::vector<uint8_t> out(deflateBound(nullptr, input.filtered.size()));
  size_t compressed = 0;
  for (auto _ : state) {
    compressed = DeflateAlone(input.filtered, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * RawBytes(size));
  state.counters["compressed"] = static_cast<double>(compressed);
}

void LibpngBench(benchmark::State& state, ImageKind kind, int32_t size) {
  const EncoderInput& input = Input(kind, size);
  size_t compressed = 0;
  for (auto _ : state) {
    LibpngSink sink;
    if (!EncodeLibpng(input.bitmap, sink)) {
      state.SkipWithError("libpng failed");
      break;
    }
    compressed = sink.bytes.size();
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * RawBytes(size));
  state.counters["compressed"] = static_cast<double>(compressed);
}

int RegisterEncoderBenchmarks() {
  constexpr ImageKind kKinds[] = {ImageKind::kFlat, ImageKind::kGradient, ImageKind::kNoisy};
  constexpr int32_t kSizes[] = {256, 2048};
  using Function = void (*)(benchmark::State&, ImageKind, int32_t);
  const std::pair<const char*, Function> kContenders[] = {
      {"ours", EncodeOursBench}, {"zlib_alone", ZlibAloneBench}, {"libpng", LibpngBench}};
  for (const int32_t size : kSizes) {
    for (const ImageKind kind : kKinds) {
      for (const auto& [name, function] : kContenders) {
        const std::string label =
            std::string("Encode/") + name + "/" + std::string(ImageKindName(kind)) + "/" + std::to_string(size);
        benchmark::RegisterBenchmark(label.c_str(), function, kind, size)->Unit(benchmark::kMillisecond);
      }
    }
  }
  return 0;
}

[[maybe_unused]] const int kRegistered = RegisterEncoderBenchmarks();

}  // namespace
}  // namespace skinslice::bench
