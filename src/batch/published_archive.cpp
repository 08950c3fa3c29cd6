/*
 * Puts an input archive beside its converted skin. PublishedArchiveName settles whether the
 * archive can go there and under which name; PlaceArchive then makes a hard link, or a copy when
 * that fails. PlaceArchive does not check the name again, so it should be given one that passed
 * the first step.
 */
#include "batch/published_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "app/conversion_run.h"
#include "batch/batch_errors.h"
#include "batch/folder_record.h"
#include "batch/gallery.h"
#include "batch/outdir_files.h"
#include "classic/classic_conversion.h"
#include "platform/ascii_case.h"
#include "platform/exceptions.h"
#include "platform/owned_descriptor.h"
#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice::batch {
namespace {

// Archives are copied in blocks of 262,144 bytes, so none is held whole in memory.
constexpr size_t kCopyBlock = 256 * 1024;

// Copies source into a new file name in folder; 0, or the errno of the failure.
int CopyFile(const std::string& source, int folder, const char* name) {
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return errno;
  const OwnedDescriptor from_closer(from);
  // O_EXCL makes an existing file an EEXIST failure instead of overwriting it.
  const int to = sysio::OpenAt(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (to < 0) return errno;
  std::string block(kCopyBlock, '\0');
  int err = 0;
  for (;;) {
    const ssize_t got = ::read(from, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) err = errno;
    // Zero is the end of the file and leaves err at 0; a negative count has just set it.
    if (got <= 0) break;
    err = WriteAll(to, std::string_view(block.data(), static_cast<size_t>(got)));
    if (err != 0) break;
  }
  if (sysio::Close(to) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace

std::optional<std::string> PublishedArchiveName(const std::string& source) {
  struct stat st {};
  // stat follows links, so a link to a regular file is accepted, in keeping with the link and copy
  // below.
  if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const std::string name = SourceFileName(source);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
  for (const std::string_view taken : {std::string_view(kOutputDirectory), std::string_view(classic::kClassicDirectory),
                                       std::string_view(kGalleryPageName), std::string_view(kFolderRecordName)}) {
    if (EqualIgnoringAsciiCase(name, taken)) return std::nullopt;
  }
  return name;
}

void PlaceArchive(const std::string& source, int folder, const std::string& name, const std::string& display_path) {
  // Following a link given as the input: the folder gets the archive, not the link.
  if (sysio::LinkAt(AT_FDCWD, source.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  // A name already taken in the folder also ends up here, and the copy then fails with EEXIST.
  if (const int err = CopyFile(source, folder, name.c_str()); err != 0) {
    Raise<EOutputFolderError>("Cannot write file \"" + display_path + "/" + name + "\". " + SysErrorText(err));
  }
}

}  // namespace skinslice::batch
