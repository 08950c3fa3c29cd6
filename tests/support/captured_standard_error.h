// Standard error of this process sent to a file while the object lives, for tests that run the
// program's code in-process and read what it reported.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace skinslice::test {

class CapturedStandardError {
public:
  explicit CapturedStandardError(const std::filesystem::path& file)
      : file_(file), saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~CapturedStandardError() { Restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Stops capturing and gives what was written.
  std::string Text() {
    Restore();
    return ReadText(file_);
  }

private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  std::filesystem::path file_;
  int saved_;
};

}  // namespace skinslice::test
