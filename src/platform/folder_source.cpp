#include "platform/folder_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/ascii_case.h"
#include "platform/exceptions.h"
#include "platform/owned_descriptor.h"
#include "platform/system_errors.h"

namespace skinslice {
namespace {

enum class Presence { kFile, kDirectory, kAbsent, kUnknown };

Presence StatPresence(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, 0) == 0) return S_ISDIR(st.st_mode) ? Presence::kDirectory : Presence::kFile;
  if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return Presence::kAbsent;
  return Presence::kUnknown;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Names in the folder that equal name exactly or ignoring ASCII case, with whether each is a
// directory; sorted by byte order.
std::vector<std::pair<std::string, bool>> ListMatches(int folder, const std::string& name) {
  std::vector<std::pair<std::string, bool>> found;
  // fdopendir takes over the descriptor it is given, so it gets one of its own.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return found;
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));
  if (!dir) {
    ::close(listing);
    return found;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string entry_name = entry->d_name;
    if (!EqualIgnoringAsciiCase(entry_name, name)) continue;
    bool is_directory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st {};
      is_directory = ::fstatat(folder, entry_name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    found.emplace_back(entry_name, is_directory);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

FolderSource FolderSource::WorkingDirectory() { return FolderSource(AT_FDCWD, ""); }

FolderSource FolderSource::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseOpenError(path, errno);
  return FolderSource(fd, path.empty() || path.back() == '/' ? path : path + "/");
}

FolderSource::~FolderSource() {
  if (fd_ >= 0) ::close(fd_);
}

FolderSource::FolderSource(FolderSource&& other) noexcept : fd_(other.fd_), prefix_(std::move(other.prefix_)) {
  other.fd_ = -1;
}

std::string FolderSource::DisplayPath(const std::string& name) const { return prefix_ + name; }

std::optional<std::string> FolderSource::FindInputFile(const std::string& name) const {
  switch (StatPresence(fd_, name)) {
    case Presence::kFile:
      return name;
    case Presence::kDirectory:
      return std::nullopt;
    case Presence::kAbsent:
    case Presence::kUnknown:
      break;
  }
  // The exact name could not be looked up, or is absent: look for it in the listing, where an
  // exact match still wins over case variants.
  const auto matches = ListMatches(fd_, name);
  for (const auto& [entry_name, is_directory] : matches) {
    if (entry_name == name) {
      if (is_directory) return std::nullopt;
      return entry_name;
    }
  }
  for (const auto& [entry_name, is_directory] : matches) {
    if (!is_directory) return entry_name;
  }
  return std::nullopt;
}

std::vector<uint8_t> FolderSource::ReadInputFile(const std::string& name) const {
  // O_NONBLOCK: opening a pipe with no writer must not wait for one.
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseOpenError(DisplayPath(name), errno);
  const OwnedDescriptor closer(fd);

  struct stat st {};
  if (::fstat(fd, &st) != 0) RaiseOpenError(DisplayPath(name), errno);
  const bool regular = S_ISREG(st.st_mode);
  std::vector<uint8_t> bytes;
  try {
    if (!regular) bytes.reserve(kMaxSpecialFileBytes);  // grown in place: no copy beside the old block
    bytes.resize(regular ? static_cast<size_t>(st.st_size) : 64 * 1024);
  } catch (const std::bad_alloc&) {
    Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (regular) break;  // a file that grows while we read it is taken as it was at the start
      if (bytes.size() >= kMaxSpecialFileBytes) Raise<EReadError>(kStreamReadErrorMessage);
      bytes.resize(std::min(bytes.size() * 2, kMaxSpecialFileBytes));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && !regular) break;  // nothing more in the pipe right now
      Raise<EReadError>(kStreamReadErrorMessage);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

std::vector<std::string> FolderSource::RegularFileNames() const {
  std::vector<std::string> names;
  const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));
  if (!dir) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (entry->d_type == DT_DIR || name == "." || name == "..") continue;
    if (entry->d_type != DT_REG) {
      struct stat st {};
      if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<uint8_t>> FolderSource::ReadFileStart(const std::string& name, size_t max_bytes,
                                                                bool& longer) const {
  longer = false;
  // O_NONBLOCK: a pipe put in the file's place between listing and opening must not hang the run.
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const OwnedDescriptor closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // One byte past the bound tells whether there is more.
  std::vector<uint8_t> bytes(max_bytes + 1);
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  longer = filled > max_bytes;
  bytes.resize(std::min(filled, max_bytes));
  return bytes;
}

}  // namespace skinslice
