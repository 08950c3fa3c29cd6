// The folder every output file is created in, opened once. Files are created relative to it, so
// the working directory never matters and several conversions can write side by side.
#pragma once

#include <string>
#include <utility>

namespace skinslice {

class OutputFolder {
public:
  // The process's working directory.
  static OutputFolder WorkingDirectory();

  // The existing folder at path (a link to a folder is followed: where the output goes is the
  // user's choice). When it cannot be opened, nothing is raised here: each file then fails to
  // be created with the reason the folder could not be opened, as a path through it would.
  static OutputFolder Open(const std::string& path);

  // Takes over fd, an open folder; path is what messages show for it.
  static OutputFolder FromDescriptor(int fd, const std::string& path);

  ~OutputFolder();
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&&) = delete;
  OutputFolder(const OutputFolder&) = delete;

  // Opens name for writing in create mode (created with the umask's rights, or emptied), never
  // following a symbolic link at the name; -1 with errno on failure.
  int OpenForCreate(const std::string& name) const;

  // The path of name in this folder, as messages show it.
  std::string OutputPath(const std::string& name) const;

private:
  OutputFolder(int fd, int open_error, std::string prefix)
      : fd_(fd), open_error_(open_error), prefix_(std::move(prefix)) {}

  int fd_;                // AT_FDCWD for the working directory, -1 when the folder could not be opened
  int open_error_;        // errno of that failure
  std::string prefix_;    // "" or the folder's path with a final "/"
};

}  // namespace skinslice
