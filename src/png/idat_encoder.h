// The image data stream of one save: row conversion, deflate, and IDAT chunks that leave the
// moment the output buffer fills.
#pragma once

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_stream.h"
#include "png/byte_buffer.h"
#include "png/deflater.h"

namespace skinslice {

// Writes one framed IDAT chunk holding count data bytes.
void EmitIdatChunk(TStream& target, const uint8_t* bytes, uint32_t count);

// One image-buffer row (pixels blue, green, red) as PNG samples red, green, blue, each mapped
// through table. The row's padding is never read.
void ConvertRowRgb8(const uint8_t* source, uint8_t* out, size_t width, const std::array<uint8_t, 256>& table) noexcept;
// The same for the identity table, which every captured image has.
void ConvertRowRgb8(const uint8_t* source, uint8_t* out, size_t width) noexcept;

// A deflate stream (zlib format: window 15, memory level 8, default strategy) whose output goes
// out as IDAT chunks of exactly buffer_size data bytes, the last one holding the rest. The zlib
// stream and the buffer are released on every path.
// With a deflater, the data is gathered and compressed by it in one call at the end, unless it
// grows beyond the deflater's limit: then zlib's stream takes over from the first byte.
class TIdatWriter {
public:
  // Raises EOutOfMemory when the buffer or zlib's state cannot be had, EPNGError with zlib's
  // message when zlib refuses the level.
  TIdatWriter(TStream& target, int level, uint32_t buffer_size, const TDeflater* deflater = nullptr);
  ~TIdatWriter();
  TIdatWriter(const TIdatWriter&) = delete;
  TIdatWriter& operator=(const TIdatWriter&) = delete;

  // Compresses count bytes, writing every filled buffer as one IDAT chunk.
  void DeflateBytes(const uint8_t* bytes, size_t count);

  // Ends the stream and writes what remains; no chunk is ever empty.
  void FinishDeflate();

private:
  void OpenZlib();
  void ZlibBytes(const uint8_t* bytes, size_t count);
  void GatherBytes(const uint8_t* bytes, size_t count);
  void EmitWholeStream();
  void EmitBuffer();
  [[noreturn]] void RaiseZlibError(int code) const;

  TStream& target_;
  int level_;
  uint32_t buffer_size_;
  const TDeflater* deflater_;  // nullptr once zlib's stream is in use
  std::vector<uint8_t> gathered_;
  ByteBlock out_buffer_;
  z_stream stream_{};
  bool open_ = false;
};

}  // namespace skinslice
