// The few system calls the file writers make, behind a seam that tests can replace to inject
// failures (a full disk, a short write, a failing open, a file system that cannot exchange two
// names, a hard link refused) without touching the real file system.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace skinslice::sysio {

struct Hooks {
  int (*openat)(int dir, const char* name, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*close)(int fd);
  int (*renameat2)(int from_dir, const char* from_name, int to_dir, const char* to_name, unsigned flags);
  int (*linkat)(int from_dir, const char* from_name, int to_dir, const char* to_name, int flags);
};

// The real system calls.
Hooks SystemHooks();

// Installs hooks and returns the ones they replace.
Hooks SetHooks(const Hooks& hooks);

int OpenAt(int dir, const char* name, int flags, mode_t mode);
ssize_t Write(int fd, const void* data, size_t size);
int Close(int fd);
int RenameAt2(int from_dir, const char* from_name, int to_dir, const char* to_name, unsigned flags);
int LinkAt(int from_dir, const char* from_name, int to_dir, const char* to_name, int flags);

}  // namespace skinslice::sysio
