// Runs a program with a pseudo-terminal as one of its output streams, to see what it shows on a
// terminal and what it leaves out when the stream is not one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace skinslice::test {

enum class TerminalStream { kStandardOutput, kStandardError };

struct TerminalRun {
  int exit_status = -1;   // -1 when the program did not exit normally
  std::string terminal;   // what reached the terminal, as the terminal passes it on
  std::string other;      // the other output stream, which goes to a file
};

// Runs executable in dir with args: the stream on_terminal is a new pseudo-terminal (the
// program's controlling terminal, in a session of its own), the other one a file, standard
// input /dev/null. Reads the terminal until the program has closed it.
TerminalRun RunOnTerminal(const std::filesystem::path& executable, const std::filesystem::path& dir,
                          const std::vector<std::string>& args, TerminalStream on_terminal);

}  // namespace skinslice::test
