/*
 * Starts a program in a forked child whose output goes to files in a temporary folder, then waits
 * for it and reads those files back into a RunResult. RunSkinslice goes through RunProgram, which
 * makes a StartedProgram and calls Wait at once; a test holding its own StartedProgram may call
 * HasEnded and Signal first. A child can be reaped only once, so HasEnded and Wait share reaped_,
 * status_ and peak_rss_kib_: whichever reaps it keeps the result for later calls.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace skinslice::test {

std::filesystem::path BuildDirectory() {
  // For a test program at /b/tests/t the two parent_path steps give /b. The path comes from the
  // running process, so the working directory plays no part.
  static const std::filesystem::path build = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
  return build;
}
std::filesystem::path SkinsliceExecutable() { return BuildDirectory() / "skinslice"; }
std::filesystem::path SourceDirectory() { return SKINSLICE_SOURCE_DIR; }
std::filesystem::path ModuleDirectory() { return BuildDirectory() / "browser"; }

}  // namespace skinslice::test

// Defined by AddressSanitizer's run-time library when it is linked; null otherwise.
extern "C" void __asan_init() __attribute__((weak));

namespace skinslice::test {

bool BuiltWithSanitizers() { return &__asan_init != nullptr; }

ExecArguments::ExecArguments(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  storage_.push_back(executable.string());
  storage_.insert(storage_.end(), args.begin(), args.end());
  // storage_ must be complete before this loop: a string added later could move the others and
  // leave dangling pointers in argv_.
  for (std::string& arg : storage_) argv_.push_back(arg.data());
  argv_.push_back(nullptr);
}

StartedProgram::StartedProgram(const std::filesystem::path& executable, const std::filesystem::path& dir,
                               const std::vector<std::string>& args, const RunLimits& limits) {
  std::string pattern = (std::filesystem::temp_directory_path() / "skinslice-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  capture_ = pattern;
  const std::string out_path = (capture_ / "stdout").string();
  const std::string err_path = (capture_ / "stderr").string();
  const ExecArguments exec(executable, args);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The capture files are opened before chdir, so a relative temporary path still means the
    // parent's folder, while a relative executable path is looked up from dir. A failed setup step
    // or execv shows up as exit status 127.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.c_str()) != 0) {
      ::_exit(127);
    }
    if (limits.address_space_bytes && !BuiltWithSanitizers()) {
      // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit
      // again.
      const rlimit limit{*limits.address_space_bytes, *limits.address_space_bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    ::execv(exec.Program(), exec.Argv());
    ::_exit(127);
  }
  pid_ = pid;
}

StartedProgram::~StartedProgram() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    // Wait also reads the capture files, so it has to run before the folder is removed.
    Wait();
  }
  std::error_code ec;
  std::filesystem::remove_all(capture_, ec);
}

bool StartedProgram::HasEnded() {
  if (reaped_) return true;
  rusage usage{};
  const pid_t got = ::wait4(pid_, &status_, WNOHANG, &usage);
  if (got == pid_) {
    reaped_ = true;
    peak_rss_kib_ = usage.ru_maxrss;
  }
  return reaped_;
}

void StartedProgram::Signal(int signal_number) {
  // Once the child is reaped, the kernel may give its process number to another process, which
  // must not get the signal.
  if (!reaped_) ::kill(pid_, signal_number);
}

RunResult StartedProgram::Wait() {
  if (!reaped_) {
    rusage usage{};
    // A handled signal can interrupt wait4, which then returns -1 and is called again.
    while (::wait4(pid_, &status_, 0, &usage) < 0) {
    }
    reaped_ = true;
    peak_rss_kib_ = usage.ru_maxrss;
  }
  RunResult result;
  result.peak_rss_kib = peak_rss_kib_;
  result.exit_status = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  result.end_signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  result.standard_output = ReadText(capture_ / "stdout");
  result.standard_error = ReadText(capture_ / "stderr");
  return result;
}

RunResult RunProgram(const std::filesystem::path& executable, const std::filesystem::path& dir,
                     const std::vector<std::string>& args, const RunLimits& limits) {
  StartedProgram program(executable, dir, args, limits);
  return program.Wait();
}

RunResult RunSkinslice(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const RunLimits& limits) {
  return RunProgram(SkinsliceExecutable(), dir, args, limits);
}

}  // namespace skinslice::test
