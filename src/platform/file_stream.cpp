/*
 * Collects written bytes in memory or in a file. File writes gather in a buffer that goes out
 * through WriteOnce when the next piece does not fit. Close must be called to push out the last
 * bytes, since the destructor only releases the descriptor.
 */
#include "platform/file_stream.h"

#include <cerrno>
#include <cstring>

#include "platform/exceptions.h"
#include "platform/output_folder.h"
#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice {

void TMemoryStream::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void WriteOnce(int fd, const void* data, size_t size) {
  if (size == 0) return;
  const ssize_t written = sysio::Write(fd, data, size);
  if (written < 0) RaiseInOutError(errno);
  if (static_cast<size_t>(written) < size) RaiseDiskFull();
}

TFileStream::TFileStream(const std::string& name) : TFileStream(OutputFolder::WorkingDirectory(), name) {}

TFileStream::TFileStream(const OutputFolder& folder, const std::string& name) {
  fd_ = folder.OpenForCreate(name);
  if (fd_ < 0) RaiseCreateError(folder.OutputPath(name), errno);
  buffer_.reserve(kBufferSize);
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) sysio::Close(fd_);
}

void TFileStream::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // With 60,000 bytes held, 10,000 more exceed 65,536, so the held bytes go out first, which keeps
  // the order.
  if (buffer_.size() + size > kBufferSize) {
    Flush();
    if (size >= kBufferSize) {
      WriteOnce(fd_, bytes, size);
      return;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void TFileStream::Flush() {
  if (buffer_.empty()) return;
  WriteOnce(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TFileStream::Close() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  // Cleared before closing, so the destructor cannot close the same descriptor again when this
  // close fails and raises.
  fd_ = -1;
  if (sysio::Close(fd) != 0) RaiseInOutError(errno);
}

}  // namespace skinslice
