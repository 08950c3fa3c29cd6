/*
 * Sends each call through one process-wide table of function pointers, which starts out with the
 * real system calls and can be swapped as a whole. The public functions pass arguments, results
 * and errno through without retrying.
 */
#include "platform/sys_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace skinslice::sysio {
namespace {

// openat is variadic, so this wrapper gives it the fixed signature that the table's pointer needs.
int SystemOpenAt(int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); }
ssize_t SystemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SystemClose(int fd) { return ::close(fd); }
int SystemRenameAt2(int from_dir, const char* from_name, int to_dir, const char* to_name, unsigned flags) {
  return ::renameat2(from_dir, from_name, to_dir, to_name, flags);
}

int SystemLinkAt(int from_dir, const char* from_name, int to_dir, const char* to_name, int flags) {
  return ::linkat(from_dir, from_name, to_dir, to_name, flags);
}

// The table is filled on first use, so calls made during static initialization work too. Replacing
// it takes no lock: swap hooks only while no other thread is using these functions.
Hooks& ActiveHooks() {
  static Hooks hooks = SystemHooks();
  return hooks;
}

}  // namespace

Hooks SystemHooks() { return Hooks{&SystemOpenAt, &SystemWrite, &SystemClose, &SystemRenameAt2, &SystemLinkAt}; }

Hooks SetHooks(const Hooks& hooks) {
  // A copy, since ActiveHooks returns a reference that the next line overwrites.
  const Hooks previous = ActiveHooks();
  ActiveHooks() = hooks;
  return previous;
}

int OpenAt(int dir, const char* name, int flags, mode_t mode) { return ActiveHooks().openat(dir, name, flags, mode); }
ssize_t Write(int fd, const void* data, size_t size) { return ActiveHooks().write(fd, data, size); }
int Close(int fd) { return ActiveHooks().close(fd); }
int RenameAt2(int from_dir, const char* from_name, int to_dir, const char* to_name, unsigned flags) {
  return ActiveHooks().renameat2(from_dir, from_name, to_dir, to_name, flags);
}

int LinkAt(int from_dir, const char* from_name, int to_dir, const char* to_name, int flags) {
  return ActiveHooks().linkat(from_dir, from_name, to_dir, to_name, flags);
}

}  // namespace skinslice::sysio
