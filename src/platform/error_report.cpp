/*
 * Turns an exception into the text that ends a run and puts it on standard error. WriteErrorReport
 * gathers the class name, executable name and raise offset, has them formatted, and sends the
 * result through WriteAll, which bypasses stdio.
 */
#include "platform/error_report.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace skinslice {

std::string FormatErrorReport(const std::string& class_name, const std::string& module, uint32_t address,
                              const std::string& message) {
  // Eight hex digits and the terminating zero.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(address));
  const bool add_period = !message.empty() && message.back() != '.';
  return "Exception " + class_name + " in module " + module + " at " + hex + ".\r\n" + message +
         (add_period ? "." : "") + "\r\n";
}

std::string ModuleName() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.filename().string();
  return program_invocation_short_name;
}

uint32_t ModuleOffset(const void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return 0;
  // Subtracting the load base keeps the number independent of where the module was loaded:
  // 0x7f0000001234 less 0x7f0000000000 gives 0x1234.
  const auto offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  return static_cast<uint32_t>(offset);
}

namespace {

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the next one resumes after it.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere left to report to
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void WriteErrorReport(const Exception& error) {
  // Pending output goes first, so it precedes the report on a shared terminal.
  std::fflush(stdout);
  // The console shares the system's character set here, so the text goes out as it is.
  WriteAll(STDERR_FILENO,
           FormatErrorReport(error.ClassName(), ModuleName(), ModuleOffset(error.RaiseAddress()), error.Message()));
  WriteAll(STDERR_FILENO, "\r\n");
}

}  // namespace skinslice
