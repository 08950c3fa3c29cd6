#include "platform/sys_io.h"

#include <fcntl.h>
#include <unistd.h>

namespace skinslice::sysio {
namespace {

int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t SystemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SystemClose(int fd) { return ::close(fd); }

Hooks& ActiveHooks() {
  static Hooks hooks = SystemHooks();
  return hooks;
}

}  // namespace

Hooks SystemHooks() { return Hooks{&SystemOpen, &SystemWrite, &SystemClose}; }

Hooks SetHooks(const Hooks& hooks) {
  const Hooks previous = ActiveHooks();
  ActiveHooks() = hooks;
  return previous;
}

int Open(const char* path, int flags, mode_t mode) { return ActiveHooks().open(path, flags, mode); }
ssize_t Write(int fd, const void* data, size_t size) { return ActiveHooks().write(fd, data, size); }
int Close(int fd) { return ActiveHooks().close(fd); }

}  // namespace skinslice::sysio
