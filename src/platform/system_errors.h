// Texts of operating-system failures as the error messages show them.
#pragma once

#include <string>

namespace skinslice {

// The system's text for errno value err, without trailing blanks, control characters and periods.
std::string SysErrorText(int err);

// The absolute path of name, relative to the working directory (no link is resolved).
std::string FullPath(const std::string& name);

// Raises EFOpenError "Cannot open file "<full path>". <system text>".
[[noreturn]] void RaiseOpenError(const std::string& name, int err);

// Raises EFCreateError "Cannot create file "<full path>". <system text>".
[[noreturn]] void RaiseCreateError(const std::string& name, int err);

// Raises EInOutError with the code and message of the file writers' error table for errno err:
// ENOENT, ENOTDIR: 3 "Invalid filename"; EMFILE, ENFILE: 4 "Too many open files";
// EACCES, EPERM, EISDIR, EROFS, ELOOP (a link refused at the file name): 5 "File access denied";
// anything else: err "I/O error <err>".
[[noreturn]] void RaiseInOutError(int err);

// Raises EInOutError 101 "Disk full": fewer bytes were written than asked.
[[noreturn]] void RaiseDiskFull();

}  // namespace skinslice
