#include "batch/outdir_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice::batch {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t got = sysio::Write(fd, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(got));
  }
  return 0;
}

int MakeFolderAt(int parent, const char* name) {
  if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) return -1;
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string FolderErrorText(int err) {
  return (err == ELOOP || err == ENOTDIR) ? "It is a link or a file, not a folder" : SysErrorText(err);
}

}  // namespace skinslice::batch
