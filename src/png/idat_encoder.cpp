#include "png/idat_encoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "png/chunk.h"
#include "png/png_errors.h"

namespace skinslice {
namespace {

constexpr ChunkType kIdatType{'I', 'D', 'A', 'T'};

}  // namespace

void EmitIdatChunk(TStream& target, const uint8_t* bytes, uint32_t count) {
  WriteChunkFrame(target, kIdatType, bytes, count);
}

void ConvertRowRgb8(const uint8_t* __restrict__ source, uint8_t* __restrict__ out, size_t width,
                    const std::array<uint8_t, 256>& table) noexcept {
  for (size_t x = 0; x < width; ++x, source += 3, out += 3) {
    out[0] = table[source[2]];
    out[1] = table[source[1]];
    out[2] = table[source[0]];
  }
}

void ConvertRowRgb8(const uint8_t* __restrict__ source, uint8_t* __restrict__ out, size_t width) noexcept {
  size_t x = 0;
#if defined(__SSE2__)
  // Five pixels (15 bytes) a step: red moves two bytes down, blue two bytes up, green stays.
  // A step reads and writes 16 bytes; the 16th belongs to the next pixel, which the next step
  // writes again, and x + 6 <= width keeps all 16 inside the row on both sides.
  const __m128i green = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
  const __m128i red = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
  const __m128i blue = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
  for (; x + 6 <= width; x += 5) {
    const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * x));
    const __m128i rgb = _mm_or_si128(_mm_and_si128(bgr, green),
                                     _mm_or_si128(_mm_and_si128(_mm_srli_si128(bgr, 2), red),
                                                  _mm_and_si128(_mm_slli_si128(bgr, 2), blue)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), rgb);
  }
#endif
  for (; x < width; ++x) {
    out[3 * x] = source[3 * x + 2];
    out[3 * x + 1] = source[3 * x + 1];
    out[3 * x + 2] = source[3 * x];
  }
}

TIdatWriter::TIdatWriter(TStream& target, int level, uint32_t buffer_size, const TDeflater* deflater)
    : target_(target), level_(level), buffer_size_(buffer_size == 0 ? 1 : buffer_size), deflater_(deflater) {
  if (deflater_ == nullptr) OpenZlib();
}

TIdatWriter::~TIdatWriter() {
  if (open_) deflateEnd(&stream_);
}

void TIdatWriter::OpenZlib() {
  out_buffer_ = AllocateBytes(buffer_size_);
  // stream_ is zero-filled, so zlib uses its own allocator.
  const int code = deflateInit(&stream_, level_);
  if (code != Z_OK) RaiseZlibError(code);
  open_ = true;
  stream_.next_out = out_buffer_.get();
  stream_.avail_out = buffer_size_;
}

void TIdatWriter::DeflateBytes(const uint8_t* bytes, size_t count) {
  if (deflater_ != nullptr) {
    if (count <= deflater_->MaxWholeStreamBytes() - gathered_.size()) {
      GatherBytes(bytes, count);
      return;
    }
    // Too long to hold whole: zlib's stream takes everything, from the first byte gathered.
    deflater_ = nullptr;
    OpenZlib();
    ZlibBytes(gathered_.data(), gathered_.size());
    std::vector<uint8_t>().swap(gathered_);
  }
  ZlibBytes(bytes, count);
}

void TIdatWriter::GatherBytes(const uint8_t* bytes, size_t count) {
  try {
    gathered_.insert(gathered_.end(), bytes, bytes + count);
  } catch (const std::bad_alloc&) {
    Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
}

void TIdatWriter::ZlibBytes(const uint8_t* bytes, size_t count) {
  // zlib counts input in uInt; a longer feed goes in pieces, which deflate cannot tell apart.
  constexpr size_t kMaxFeed = std::numeric_limits<uInt>::max();
  while (count > 0) {
    const size_t piece = std::min(count, kMaxFeed);
    stream_.next_in = const_cast<Bytef*>(bytes);  // zlib's interface is not const-correct
    stream_.avail_in = static_cast<uInt>(piece);
    while (stream_.avail_in > 0) {
      const int code = deflate(&stream_, Z_NO_FLUSH);
      if (code != Z_OK) RaiseZlibError(code);
      if (stream_.avail_out == 0) EmitBuffer();
    }
    bytes += piece;
    count -= piece;
  }
}

void TIdatWriter::FinishDeflate() {
  if (deflater_ != nullptr) {
    EmitWholeStream();
    return;
  }
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  for (;;) {
    const int code = deflate(&stream_, Z_FINISH);
    if (code == Z_STREAM_END) break;
    if (code != Z_OK) RaiseZlibError(code);
    // Under Z_FINISH zlib stops short of the end only with a full buffer.
    if (stream_.avail_out < buffer_size_) EmitBuffer();
  }
  if (stream_.avail_out < buffer_size_) EmitBuffer();
}

// The deflater's stream in chunks of buffer_size bytes, the last one holding the rest, as zlib's
// stream would be cut.
void TIdatWriter::EmitWholeStream() {
  std::vector<uint8_t> stream;
  try {
    stream = deflater_->Compress(gathered_, level_);
  } catch (const std::bad_alloc&) {
    Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
  for (size_t at = 0; at < stream.size(); at += buffer_size_) {
    EmitIdatChunk(target_, stream.data() + at, static_cast<uint32_t>(std::min<size_t>(buffer_size_, stream.size() - at)));
  }
}

void TIdatWriter::EmitBuffer() {
  EmitIdatChunk(target_, out_buffer_.get(), buffer_size_ - stream_.avail_out);
  stream_.next_out = out_buffer_.get();
  stream_.avail_out = buffer_size_;
}

void TIdatWriter::RaiseZlibError(int code) const {
  if (code == Z_MEM_ERROR) Raise<EOutOfMemory>(kOutOfMemoryMessage);
  const char* message = stream_.msg != nullptr ? stream_.msg : zError(code);
  Raise<EPNGError>(std::string(message));
}

}  // namespace skinslice
