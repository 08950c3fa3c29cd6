/*
 * Forks a program whose chosen output stream is the slave side of a new pseudo-terminal, while the
 * other goes to a temporary file. The parent collects what arrives at the master side until the
 * terminal is closed, and only then waits for the child: waiting first could block both, since a
 * program that fills the terminal's buffer stops until someone reads it.
 */
#include "support/batch/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace skinslice::test {

TerminalRun RunOnTerminal(const std::filesystem::path& executable, const std::filesystem::path& dir,
                          const std::vector<std::string>& args, TerminalStream on_terminal) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) throw std::runtime_error("posix_openpt failed");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } master_closer{master};
  char slave_name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, slave_name, sizeof slave_name) != 0) {
    throw std::runtime_error("cannot set up the pseudo-terminal");
  }
  const TempDir capture;
  const std::string other_path = (capture / "other").string();
  // Built before the fork, so the child does not have to assemble its arguments between fork and
  // exec.
  const ExecArguments exec(executable, args);
  const int terminal_fd = on_terminal == TerminalStream::kStandardError ? 2 : 1;

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // A session of its own, so that the terminal opened next becomes its controlling terminal.
    if (::setsid() < 0) ::_exit(127);
    const int slave = ::open(slave_name, O_RDWR);
    const int in = ::open("/dev/null", O_RDONLY);
    const int other = ::open(other_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 3 - terminal_fd is the other stream: 1 when the terminal is 2, and 2 when it is 1.
    if (slave < 0 || in < 0 || other < 0 || ::dup2(in, 0) < 0 || ::dup2(slave, terminal_fd) < 0 ||
        ::dup2(other, 3 - terminal_fd) < 0 || ::chdir(dir.c_str()) != 0) {
      ::_exit(127);
    }
    ::close(slave);
    ::close(in);
    ::close(other);
    ::execv(exec.Program(), exec.Argv());
    ::_exit(127);
  }

  TerminalRun run;
  // Until the last holder of the terminal closes it, when reading gives EIO; the time limit only
  // guards against a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, so a silent program still has its
    // deadline checked about once a second.
    if (::poll(&ready, 1, 1000) <= 0) continue;
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      run.terminal.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  // Kills a program that outlived the deadline, as waitpid below would otherwise wait for it
  // without limit.
  if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.other = ReadText(other_path);
  return run;
}

}  // namespace skinslice::test
