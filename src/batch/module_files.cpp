/*
 * Writes the embedded module files into the assets folder of an open OUTDIR. The folder is made
 * and opened once, and each file is then created relative to its descriptor; the first failure
 * stops the loop and becomes the message.
 */
#include "batch/module_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "batch/outdir_files.h"
#include "batch/page_files.h"
#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice::batch {

std::string WriteModuleFiles(int outdir, const std::string& outdir_path) {
  const std::string folder_path = outdir_path + "/" + kModuleFolderName;
  const int folder = MakeFolderAt(outdir, kModuleFolderName);
  if (folder < 0) return "cannot write the module \"" + folder_path + "\": " + FolderErrorText(errno);
  std::string failure;
  for (const char* embedded : kModuleFiles) {
    const std::string_view name(embedded);
    // "module/skin-windows.js" gives "skin-windows.js"; without a slash, npos + 1 wraps to 0 and
    // the whole name stays.
    const std::string file(name.substr(name.rfind('/') + 1));
    const int fd = sysio::OpenAt(folder, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    int err = fd < 0 ? errno : WriteAll(fd, PageFile(name));
    // Close can be the first to report a failed write, but an earlier error wins.
    if (fd >= 0 && sysio::Close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
      failure = "cannot write the module \"" + folder_path + "/" + file +
                "\": " + (err == ELOOP ? std::string("It is a symbolic link") : SysErrorText(err));
      break;
    }
  }
  ::close(folder);
  return failure;
}

}  // namespace skinslice::batch
