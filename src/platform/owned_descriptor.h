// A file descriptor that closes itself, so that every return and every exception between its
// opening and the end of its use closes it.
#pragma once

#include <unistd.h>

namespace skinslice {

class OwnedDescriptor {
public:
  explicit OwnedDescriptor(int fd) noexcept : fd_(fd) {}
  ~OwnedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

private:
  const int fd_;
};

}  // namespace skinslice
