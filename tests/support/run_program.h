// Runs the built skinslice executable in a folder and captures what it prints.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skinslice::test {

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally (a signal)
  int end_signal = 0;    // the signal that ended it, or 0
  std::string standard_output;
  std::string standard_error;
  // The child's largest resident set, as the kernel counted it; it includes what the child had
  // from this process before it started the program.
  long peak_rss_kib = 0;
};

struct RunLimits {
  // RLIMIT_AS of the child: its address space may not grow past this many bytes.
  std::optional<uint64_t> address_space_bytes;
};

// True when this test program, and so the build's programs under test, runs with AddressSanitizer,
// which reserves terabytes of address space for its shadow memory: address-space limits cannot be
// applied to it. Asked of the running program, not of how the test code was compiled: a build may
// link test code compiled without the sanitizers.
bool BuiltWithSanitizers();

// Runs the program with the given arguments, working directory dir, no standard input.
// With limits.address_space_bytes, the limit is set in the child before it starts the program,
// unless BuiltWithSanitizers().
RunResult RunSkinslice(const std::filesystem::path& dir, const std::vector<std::string>& args = {},
                       const RunLimits& limits = {});

// A program started as RunSkinslice starts skinslice, not yet waited for: the test can signal it
// while it runs. One that is never waited for is killed and reaped when the object goes.
class StartedProgram {
public:
  StartedProgram(const std::filesystem::path& executable, const std::filesystem::path& dir,
                 const std::vector<std::string>& args, const RunLimits& limits = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // True once the program has ended (never blocks).
  bool HasEnded();
  void Signal(int signal_number);
  // Waits for the end and collects what it printed.
  RunResult Wait();

private:
  std::filesystem::path capture_;
  int pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  long peak_rss_kib_ = 0;
};

// The argument vector execv takes: the executable, the arguments and a null pointer. Made before
// fork, so that the child only reads it.
class ExecArguments {
public:
  ExecArguments(const std::filesystem::path& executable, const std::vector<std::string>& args);
  ExecArguments(const ExecArguments&) = delete;
  ExecArguments& operator=(const ExecArguments&) = delete;

  const char* Program() const { return storage_.front().c_str(); }
  char* const* Argv() const { return argv_.data(); }

private:
  std::vector<std::string> storage_;
  std::vector<char*> argv_;
};

// Any executable, run to its end as RunSkinslice runs skinslice.
RunResult RunProgram(const std::filesystem::path& executable, const std::filesystem::path& dir,
                     const std::vector<std::string>& args = {}, const RunLimits& limits = {});

// The build folder this test program belongs to: test programs lie in its tests/ folder. The
// programs under test are found from it when the test runs, so that test code compiled once serves
// every build that links it.
std::filesystem::path BuildDirectory();
// The executable under test and the source tree (for the bundled sample skin).
std::filesystem::path SkinsliceExecutable();
std::filesystem::path SourceDirectory();
// The build's folder of the joined module skin-windows.js and skin-windows-global.js.
std::filesystem::path ModuleDirectory();

}  // namespace skinslice::test
