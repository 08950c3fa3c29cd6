// Where the run reads its inputs and writes its outputs.
#pragma once

#include <string>

namespace skinslice {

inline constexpr const char* kOutputDirectory = "web";

// "web/<name>": every output file lies directly in the output directory.
std::string OutputPath(const std::string& name);

// True when name denotes an existing entry that is not a directory (a case variant of the name
// counts when the exact name is absent).
bool FileIsPresent(const std::string& name);

}  // namespace skinslice
