/*
 * Creates the file through an OutputFolder, hands the whole text to one write and turns a failed
 * open or close into an exception.
 */
#include "text/text_file.h"

#include <cerrno>

#include "platform/file_stream.h"
#include "platform/output_folder.h"
#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice {

void WriteTextFile(const std::string& file_name, const std::string& text) {
  WriteTextFile(OutputFolder::WorkingDirectory(), file_name, text);
}

void WriteTextFile(const OutputFolder& folder, const std::string& file_name, const std::string& text) {
  const int fd = folder.OpenForCreate(file_name);
  if (fd < 0) RaiseInOutError(errno);
  try {
    WriteOnce(fd, text.data(), text.size());
  } catch (...) {
    // The write's exception is what the caller gets, so this result is dropped.
    sysio::Close(fd);
    throw;
  }
  if (sysio::Close(fd) != 0) RaiseInOutError(errno);
}

}  // namespace skinslice
