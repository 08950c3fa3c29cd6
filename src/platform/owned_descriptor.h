// A file descriptor that closes itself, so that every return and every exception between its
// opening and the end of its use closes it.
#pragma once

#include <unistd.h>

#include <utility>

namespace skinslice {

class OwnedDescriptor {
public:
  explicit OwnedDescriptor(int fd) noexcept : fd_(fd) {}
  ~OwnedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(OwnedDescriptor&&) = delete;

  int Get() const noexcept { return fd_; }

private:
  int fd_;
};

}  // namespace skinslice
