// Writing a text file in one piece: the string's bytes exactly, nothing added.
#pragma once

#include <string>

namespace skinslice {

class OutputFolder;

// Creates file_name (or empties it), writes all of text with one write and closes it. Failures
// raise EInOutError with the code of the failed step: 3 "Invalid filename" (a directory on the
// path is missing), 4 "Too many open files", 5 "File access denied" (also a symbolic link at the
// name, which is refused rather than followed), 101 "Disk full" (a short write), otherwise the
// system's error number with "I/O error %d".
void WriteTextFile(const std::string& file_name, const std::string& text);

// The same for a plain file name in folder.
void WriteTextFile(const OutputFolder& folder, const std::string& file_name, const std::string& text);

}  // namespace skinslice
