/*
 * Holds one folder descriptor and creates files relative to it; a failed open is remembered as its
 * errno and reported again by each later create. The prefix serves only the paths shown in
 * messages.
 */
#include "platform/output_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys_io.h"

namespace skinslice {

OutputFolder OutputFolder::WorkingDirectory() { return OutputFolder(AT_FDCWD, 0, ""); }

OutputFolder OutputFolder::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Saved at once, before building the prefix string can change errno.
  const int error = fd < 0 ? errno : 0;
  return OutputFolder(fd, error, path.empty() || path.back() == '/' ? path : path + "/");
}

OutputFolder OutputFolder::FromDescriptor(int fd, const std::string& path) {
  return OutputFolder(fd, 0, path.empty() || path.back() == '/' ? path : path + "/");
}

OutputFolder::~OutputFolder() {
  // AT_FDCWD is negative, so the working directory is never closed.
  if (fd_ >= 0) ::close(fd_);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : fd_(other.fd_), open_error_(other.open_error_), prefix_(std::move(other.prefix_)) {
  other.fd_ = -1;
}

int OutputFolder::OpenForCreate(const std::string& name) const {
  // Tests for exactly -1, because AT_FDCWD is negative too but usable.
  if (fd_ == -1) {
    errno = open_error_;
    return -1;
  }
  return sysio::OpenAt(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::string OutputFolder::OutputPath(const std::string& name) const { return prefix_ + name; }

}  // namespace skinslice
