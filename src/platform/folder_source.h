// Input files in a folder of the file system: the working directory for the single run, a skin
// folder for the batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/skin_source.h"

namespace skinslice {

// Names are resolved relative to the folder without changing the working directory, so several
// sources can be read side by side. Skins come from case-insensitive systems (GEN.BMP,
// Pledit.txt): when the exact name is absent, an entry whose name equals it ignoring ASCII
// letter case counts too; the exact name wins, and among case variants the first in byte order
// that is not a directory.
class FolderSource final : public SkinSource {
public:
  // The process's working directory; messages show paths relative to it made absolute.
  static FolderSource WorkingDirectory();

  // The folder at path. A folder that cannot be opened raises EFOpenError naming it.
  static FolderSource Open(const std::string& path);

  ~FolderSource() override;
  FolderSource(FolderSource&& other) noexcept;
  FolderSource& operator=(FolderSource&&) = delete;
  FolderSource(const FolderSource&) = delete;

  std::optional<std::string> FindInputFile(const std::string& name) const override;

  // Reads the whole file. A file that is not a regular one (a pipe, a device) is read without
  // blocking and at most kMaxSpecialFileBytes of it, so a planted pipe or /dev/zero cannot hang
  // the run.
  std::vector<uint8_t> ReadInputFile(const std::string& real_name) const override;

  // The names of the regular files in the folder, in byte order. Symbolic links are left out:
  // what is read through these names may be published, and a link could reach any file.
  std::vector<std::string> RegularFileNames() const;

  // The first max_bytes of the regular file name, and whether it holds more; nothing when it is
  // not a regular file (a link included) or cannot be read. Never blocks and never reads more
  // than max_bytes.
  std::optional<std::vector<uint8_t>> ReadFileStart(const std::string& name, size_t max_bytes, bool& longer) const;

  // The path that messages show for name in this folder.
  std::string DisplayPath(const std::string& name) const;

private:
  FolderSource(int fd, std::string prefix) : fd_(fd), prefix_(std::move(prefix)) {}

  int fd_;              // AT_FDCWD for the working directory
  std::string prefix_;  // "" or the folder's path with a final "/"
};

// No skin file worth reading comes from a pipe or a device; a planted link to /dev/zero must not
// cost more memory than a real sheet does.
inline constexpr size_t kMaxSpecialFileBytes = size_t{1} << 24;

}  // namespace skinslice
