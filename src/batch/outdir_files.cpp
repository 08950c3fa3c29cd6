/*
 * Creates, fills, swaps, removes and reads what lies below an output folder, by names relative to
 * open descriptors. Most failures come back as errno values, so errno is saved wherever a later
 * call could overwrite it. Opens here refuse a link as the last part of the name.
 */
#include "batch/outdir_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <dirent.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/owned_descriptor.h"
#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice::batch {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t got = sysio::Write(fd, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    // A write that takes nothing would repeat forever, so it counts as a full disk.
    if (got == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(got));
  }
  return 0;
}

int MakeFolderAt(int parent, const char* name) {
  // EEXIST says only that something has the name; the open below then refuses whatever is not a
  // real folder.
  if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) return -1;
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int RemoveTree(int dir, const char* name) {
  if (::unlinkat(dir, name, 0) == 0 || errno == ENOENT) return 0;
  // Unlinking a folder fails with EISDIR on Linux and EPERM under POSIX; any other error is final.
  if (errno != EISDIR && errno != EPERM) return errno;
  const int folder = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return errno;
  DIR* listing = ::fdopendir(folder);
  if (listing == nullptr) {
    // The listing owns the descriptor only once fdopendir succeeds, so this branch closes it
    // itself, after saving errno.
    const int err = errno;
    ::close(folder);
    return err;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, &::closedir);
  // Names first, then removal: a folder listing changed while it is read may skip names.
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error; only errno tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
  }
  if (errno != 0) return errno;
  for (const std::string& entry_name : names) {
    if (const int err = RemoveTree(folder, entry_name.c_str()); err != 0) return err;
  }
  return ::unlinkat(dir, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

int SwapInFolder(int from_dir, const char* from_name, int to_dir, const char* to_name, bool replace) {
  if (!replace) {
    if (sysio::RenameAt2(from_dir, from_name, to_dir, to_name, RENAME_NOREPLACE) == 0) return 0;
    // These two errors mean the flag is not supported here. Others, such as EEXIST for an occupied
    // to_name, are returned without trying the plain rename.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return ::renameat(from_dir, from_name, to_dir, to_name) == 0 ? 0 : errno;
  }
  if (sysio::RenameAt2(from_dir, from_name, to_dir, to_name, RENAME_EXCHANGE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No exchange here: the old folder steps aside under a name of its own, then the new one moves
  // in. A stop between the two leaves no folder at to_name, which a later run makes anew.
  const std::string aside = std::string(from_name) + ".old";
  if (::renameat(to_dir, to_name, from_dir, aside.c_str()) != 0) return errno;
  if (::renameat(from_dir, from_name, to_dir, to_name) != 0) {
    // Saved first, because putting the old folder back may change errno.
    const int err = errno;
    ::renameat(from_dir, aside.c_str(), to_dir, to_name);
    return err;
  }
  // The old folder ends up at from_name, just where an exchange would have left it.
  return ::renameat(from_dir, aside.c_str(), from_dir, from_name) == 0 ? 0 : errno;
}

std::optional<std::string> ReadSmallFile(int dir, const char* name, size_t max_bytes) {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; fstat then turns the pipe
  // away.
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const OwnedDescriptor closer(fd);
  struct stat st {};
  // The size is checked before the buffer is allocated, so max_bytes also bounds the memory used.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > max_bytes) return std::nullopt;
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // The file shrank after fstat: the text is cut to what was read. Bytes added since then are
    // not read.
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  text.resize(filled);
  return text;
}

std::string FolderErrorText(int err) {
  return (err == ELOOP || err == ENOTDIR) ? "It is a link or a file, not a folder" : SysErrorText(err);
}

}  // namespace skinslice::batch
