// Replaces the file writers' system calls for the lifetime of the object, so a test can inject a
// failing open, write or close. The hooks are process-wide: one object at a time.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/sys_io.h"

namespace skinslice::test {

class ScopedSysHooks {
public:
  explicit ScopedSysHooks(const sysio::Hooks& hooks) : previous_(sysio::SetHooks(hooks)) {}
  ~ScopedSysHooks() { sysio::SetHooks(previous_); }
  ScopedSysHooks(const ScopedSysHooks&) = delete;
  ScopedSysHooks& operator=(const ScopedSysHooks&) = delete;

  // The real calls with the given ones put in; a null pointer keeps the real call.
  static sysio::Hooks With(decltype(sysio::Hooks::openat) openat, decltype(sysio::Hooks::write) write,
                           decltype(sysio::Hooks::close) close) {
    sysio::Hooks hooks = sysio::SystemHooks();
    if (openat != nullptr) hooks.openat = openat;
    if (write != nullptr) hooks.write = write;
    if (close != nullptr) hooks.close = close;
    return hooks;
  }

private:
  sysio::Hooks previous_;
};

// A disk that fills up: the next writes_allowed writes go through, every later one fails as on a
// full disk (ENOSPC). Process-wide, as ScopedSysHooks.
class ScopedFullDisk {
public:
  explicit ScopedFullDisk(int writes_allowed) { Allow(writes_allowed); }
  // Lets writes more writes through from now on.
  void Allow(int writes) { writes_allowed_ = writes; }

private:
  static ssize_t Write(int fd, const void* data, size_t size) {
    if (writes_allowed_-- > 0) return ::write(fd, data, size);
    errno = ENOSPC;
    return -1;
  }
  inline static int writes_allowed_ = 0;
  ScopedSysHooks hooks_{ScopedSysHooks::With(nullptr, &Write, nullptr)};
};

}  // namespace skinslice::test
