/*
 * Turns errno values into message texts and exceptions. The open and create errors combine the
 * absolute path with the trimmed system text, while the in/out errors map errno to a small set of
 * codes.
 */
#include "platform/system_errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/exceptions.h"

namespace skinslice {

std::string SysErrorText(int err) {
  std::string text = std::generic_category().message(err);
  while (!text.empty()) {
    // Unsigned, so that bytes from 0x80 up in a UTF-8 text do not compare as negative and get
    // trimmed.
    const unsigned char last = static_cast<unsigned char>(text.back());
    if (last > 32 && last != '.') break;
    text.pop_back();
  }
  return text;
}

std::string FullPath(const std::string& name) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(name, ec);
  // If the working directory cannot be determined, the name is shown as given.
  return ec ? name : path.string();
}

void RaiseOpenError(const std::string& name, int err) {
  Raise<EFOpenError>("Cannot open file \"" + FullPath(name) + "\". " + SysErrorText(err));
}

void RaiseCreateError(const std::string& name, int err) {
  Raise<EFCreateError>("Cannot create file \"" + FullPath(name) + "\". " + SysErrorText(err));
}

void RaiseInOutError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      // Raise throws, so no case falls through into the next.
      Raise<EInOutError>(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
      Raise<EInOutError>(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ELOOP:
      Raise<EInOutError>(5, "File access denied");
    default:
      Raise<EInOutError>(err, "I/O error " + std::to_string(err));
  }
}

void RaiseDiskFull() { Raise<EInOutError>(101, "Disk full"); }

}  // namespace skinslice
