#include "platform/sys_io.h"

#include <fcntl.h>
#include <unistd.h>

namespace skinslice::sysio {
namespace {

int SystemOpenAt(int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); }
ssize_t SystemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SystemClose(int fd) { return ::close(fd); }

Hooks& ActiveHooks() {
  static Hooks hooks = SystemHooks();
  return hooks;
}

}  // namespace

Hooks SystemHooks() { return Hooks{&SystemOpenAt, &SystemWrite, &SystemClose}; }

Hooks SetHooks(const Hooks& hooks) {
  const Hooks previous = ActiveHooks();
  ActiveHooks() = hooks;
  return previous;
}

int OpenAt(int dir, const char* name, int flags, mode_t mode) { return ActiveHooks().openat(dir, name, flags, mode); }
ssize_t Write(int fd, const void* data, size_t size) { return ActiveHooks().write(fd, data, size); }
int Close(int fd) { return ActiveHooks().close(fd); }

}  // namespace skinslice::sysio
