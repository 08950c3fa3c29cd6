// Replaces the file writers' system calls for the lifetime of the object, so a test can inject a
// failing open, write or close. The hooks are process-wide: one object at a time.
#pragma once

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

}  // namespace skinslice::test
