// Byte streams the PNG writer writes to: memory, and a file created (or emptied) on open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace skinslice {

class OutputFolder;

class TStream {
public:
  virtual ~TStream() = default;
  // Takes all size bytes or raises.
  virtual void Write(const void* data, size_t size) = 0;
};

class TMemoryStream final : public TStream {
public:
  void Write(const void* data, size_t size) override;
  const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }
  // Gives the bytes away, leaving the stream empty.
  std::vector<uint8_t> TakeBytes() noexcept { return std::move(bytes_); }

private:
  std::vector<uint8_t> bytes_;
};

// A file opened in create mode: created, or emptied when it exists. A symbolic link at the file
// name itself is refused rather than followed, so a planted link cannot redirect the output.
// Writes are buffered; Close() (or the flush of a full buffer) reports write failures as
// EInOutError. The destructor closes quietly: it runs only on error paths or after Close().
class TFileStream final : public TStream {
public:
  static constexpr size_t kBufferSize = 64 * 1024;

  // Raises EFCreateError "Cannot create file "%s". %s" when the file cannot be created.
  // The name is relative to the working directory, or a plain name in folder.
  explicit TFileStream(const std::string& name);
  TFileStream(const OutputFolder& folder, const std::string& name);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  void Write(const void* data, size_t size) override;
  void Close();

private:
  void Flush();

  int fd_ = -1;
  std::vector<uint8_t> buffer_;
};

// Writes size bytes with one write call: -1 raises EInOutError by errno, fewer bytes raise
// EInOutError 101 "Disk full".
void WriteOnce(int fd, const void* data, size_t size);

}  // namespace skinslice
