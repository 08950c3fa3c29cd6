// Runs the built skinslice executable in a folder and captures what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace skinslice::test {

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally (a signal)
  std::string standard_output;
  std::string standard_error;
};

// Runs the program with the given arguments, working directory dir, no standard input.
RunResult RunSkinslice(const std::filesystem::path& dir, const std::vector<std::string>& args = {});

// The executable under test and the source tree (for the bundled sample skin).
std::filesystem::path SkinsliceExecutable();
std::filesystem::path SourceDirectory();

}  // namespace skinslice::test
