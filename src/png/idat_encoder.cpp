#include "png/idat_encoder.h"

#include <algorithm>
#include <limits>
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
  for (size_t x = 0; x < width; ++x, source += 3, out += 3) {
    out[0] = source[2];
    out[1] = source[1];
    out[2] = source[0];
  }
}

TIdatWriter::TIdatWriter(TStream& target, int level, uint32_t buffer_size)
    : target_(target), buffer_size_(buffer_size == 0 ? 1 : buffer_size), out_buffer_(AllocateBytes(buffer_size_)) {
  // stream_ is zero-filled, so zlib uses its own allocator.
  const int code = deflateInit(&stream_, level);
  if (code != Z_OK) RaiseZlibError(code);
  open_ = true;
  stream_.next_out = out_buffer_.get();
  stream_.avail_out = buffer_size_;
}

TIdatWriter::~TIdatWriter() {
  if (open_) deflateEnd(&stream_);
}

void TIdatWriter::DeflateBytes(const uint8_t* bytes, size_t count) {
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
