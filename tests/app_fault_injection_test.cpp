// Failures of the file system while the run writes its output, injected through the system-call
// seam: a full disk, a short write, an open or a close that fails, for a sheet piece, a letter
// and a stylesheet. Each must end the run with its own error report and status 1, and leave the
// files written before it exactly as a clean run writes them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/conversion_run.h"
#include "imaging/bitmap_ops.h"
#include "platform/exceptions.h"
#include "platform/sys_io.h"
#include "support/skin_expectations.h"
#include "imaging/png_save.h"
#include "support/scoped_sys_hooks.h"
#include "support/captured_standard_error.h"
#include "support/temp_dir.h"
#include "text/text_file.h"

namespace skinslice::test::app_fault_injection_test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<uint8_t>>;

enum class Fault { kNone, kOpen, kWrite, kShortWrite, kClose };

// What the hooks do: every call passes through to the system, except those on the file whose
// path ends with `victim`, which fail as `fault` says. The hooks are plain functions, so the
// plan is process-wide; one test at a time installs it.
struct FaultPlan {
  Fault fault = Fault::kNone;
  std::string victim;
  int error = 0;
  std::vector<std::string> opened;  // every name opened for writing, in order
  std::map<int, std::string> open_files;
};

FaultPlan plan;

bool IsVictim(const std::string& path) {
  return plan.fault != Fault::kNone && path.size() >= plan.victim.size() &&
         path.compare(path.size() - plan.victim.size(), plan.victim.size(), plan.victim) == 0;
}

int HookOpen(int dir, const char* name, int flags, mode_t mode) {
  plan.opened.emplace_back(name);
  if (plan.fault == Fault::kOpen && IsVictim(name)) {
    errno = plan.error;
    return -1;
  }
  const int fd = ::openat(dir, name, flags, mode);
  if (fd >= 0) plan.open_files[fd] = name;
  return fd;
}

ssize_t HookWrite(int fd, const void* data, size_t size) {
  const auto file = plan.open_files.find(fd);
  if (file != plan.open_files.end() && IsVictim(file->second)) {
    if (plan.fault == Fault::kWrite) {
      errno = plan.error;
      return -1;
    }
    // The disk takes half of what is asked, as a nearly full one does.
    if (plan.fault == Fault::kShortWrite) return ::write(fd, data, size / 2);
  }
  return ::write(fd, data, size);
}

int HookClose(int fd) {
  const auto file = plan.open_files.find(fd);
  const bool victim = file != plan.open_files.end() && IsVictim(file->second);
  if (file != plan.open_files.end()) plan.open_files.erase(file);
  const int result = ::close(fd);
  if (victim && plan.fault == Fault::kClose) {
    errno = plan.error;
    return -1;
  }
  return result;
}

// Installs the hooks with a fresh plan for the object's lifetime.
class ScopedFaults {
 public:
  ScopedFaults(Fault fault, std::string victim, int error)
      : hooks_((plan = FaultPlan{fault, std::move(victim), error, {}, {}}, sysio::Hooks{&HookOpen, &HookWrite, &HookClose, sysio::SystemHooks().renameat2, sysio::SystemHooks().linkat})) {}
  ~ScopedFaults() { plan = FaultPlan{}; }

 private:
  ScopedSysHooks hooks_;
};

struct RunOutcome {
  int status = -1;
  std::string standard_error;
  std::string working_directory;
  Files files;                      // web/ afterwards
  std::vector<std::string> opened;  // output files in the order they were opened
};

// RunConversion in a copy of the sample skin, in this process, with the given fault.
RunOutcome RunWithFault(Fault fault, const std::string& victim, int error, const Files& planted = {}) {
  TempDir dir;
  CopySampleSkin(dir.Path());
  fs::create_directory(dir / "web");
  for (const auto& [name, bytes] : planted) WriteBytes(dir / "web" / name, bytes);
  TempDir capture;
  RunOutcome outcome;
  {
    ScopedWorkingDirectory cwd(dir.Path());
    outcome.working_directory = fs::current_path().string();
    CapturedStandardError standard_error(capture / "stderr");
    ScopedFaults faults(fault, victim, error);
    outcome.status = RunConversion();
    outcome.opened = plan.opened;
    outcome.standard_error = standard_error.Text();
  }
  outcome.files = ReadOutputFiles(dir.Path());
  return outcome;
}

// A clean run: the files and the order in which they are written.
const RunOutcome& CleanRun() {
  static const RunOutcome clean = RunWithFault(Fault::kNone, "", 0);
  return clean;
}

std::string ModuleName() { return fs::read_symlink("/proc/self/exe").filename().string(); }

// The whole report: the class line with any 8-digit upper-case hexadecimal address, the message
// with its final ".", an empty line.
bool IsReport(const std::string& text, const std::string& class_name, const std::string& message) {
  const std::string head = "Exception " + class_name + " in module " + ModuleName() + " at ";
  const std::string tail = ".\r\n" + message + (message.empty() || message.back() == '.' ? "" : ".") + "\r\n\r\n";
  if (text.size() != head.size() + 8 + tail.size()) return false;
  if (text.compare(0, head.size(), head) != 0 || text.compare(head.size() + 8, tail.size(), tail) != 0) return false;
  return std::all_of(text.begin() + static_cast<ptrdiff_t>(head.size()),
                     text.begin() + static_cast<ptrdiff_t>(head.size() + 8),
                     [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'A' && ch <= 'F'); });
}

struct FaultCase {
  const char* name;
  Fault fault;
  const char* victim;  // file name in web/
  int error;           // errno of the failing call
  const char* error_class;
  const char* message;  // "<path>" stands for the victim's full path
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The victims lie in the middle of the run: gen_tacf.png is the third gen piece, gen_la_c.png
// a letter, gen_l.css the letter stylesheet, pledit_tal.png the first piece of the second sheet,
// video_tac.png and avs_bf.png later pieces, pledit.css the last file of every run.
const FaultCase kFaultCases[] = {
    {"piece disk full", Fault::kWrite, "gen_tacf.png", ENOSPC, "EInOutError", "I/O error 28"},
    {"letter disk full", Fault::kWrite, "gen_li_q.png", ENOSPC, "EInOutError", "I/O error 28"},
    {"letter stylesheet disk full", Fault::kWrite, "gen_l.css", ENOSPC, "EInOutError", "I/O error 28"},
    {"playlist stylesheet disk full", Fault::kWrite, "pledit.css", ENOSPC, "EInOutError", "I/O error 28"},
    {"piece short write", Fault::kShortWrite, "pledit_tal.png", 0, "EInOutError", "Disk full"},
    {"playlist stylesheet short write", Fault::kShortWrite, "pledit.css", 0, "EInOutError", "Disk full"},
    {"letter stylesheet short write", Fault::kShortWrite, "gen_l.css", 0, "EInOutError", "Disk full"},
    {"piece cannot be created", Fault::kOpen, "video_tac.png", EACCES, "EFCreateError",
     "Cannot create file \"<path>\". Permission denied"},
    {"letter cannot be created", Fault::kOpen, "gen_la_c.png", EROFS, "EFCreateError",
     "Cannot create file \"<path>\". Read-only file system"},
    {"playlist stylesheet access denied", Fault::kOpen, "pledit.css", EACCES, "EInOutError", "File access denied"},
    {"letter stylesheet access denied", Fault::kOpen, "gen_l.css", EACCES, "EInOutError", "File access denied"},
    {"playlist stylesheet system file table full", Fault::kOpen, "pledit.css", ENFILE, "EInOutError",
     "Too many open files"},
    {"letter stylesheet not permitted", Fault::kOpen, "gen_l.css", EPERM, "EInOutError", "File access denied"},
    {"playlist stylesheet read-only file system", Fault::kOpen, "pledit.css", EROFS, "EInOutError",
     "File access denied"},
    {"piece close fails", Fault::kClose, "avs_bf.png", EIO, "EInOutError", "I/O error 5"},
    {"playlist stylesheet close fails", Fault::kClose, "pledit.css", EIO, "EInOutError", "I/O error 5"},
};

class FaultInjection : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjection, EndsTheRunWithItsReportAndKeepsEarlierFiles) {
  const FaultCase& c = GetParam();
  const RunOutcome& clean = CleanRun();
  ASSERT_EQ(clean.status, 0) << clean.standard_error;
  const std::string victim_path = c.victim;
  const auto victim_at = std::find(clean.opened.begin(), clean.opened.end(), victim_path);
  ASSERT_NE(victim_at, clean.opened.end()) << "a clean run never writes " << victim_path;

  const Files stale = {{"keep.txt", {'o', 'l', 'd'}}};
  const RunOutcome faulty = RunWithFault(c.fault, c.victim, c.error, stale);

  EXPECT_EQ(faulty.status, 1);
  std::string message = c.message;
  if (const size_t at = message.find("<path>"); at != std::string::npos) {
    message.replace(at, 6, faulty.working_directory + "/web/" + victim_path);
  }
  EXPECT_TRUE(IsReport(faulty.standard_error, c.error_class, message)) << faulty.standard_error;

  // The run stopped at the victim: it opened exactly what the clean run opened up to it.
  const std::vector<std::string> before(clean.opened.begin(), victim_at);
  ASSERT_EQ(std::vector<std::string>(faulty.opened.begin(), faulty.opened.end() - 1), before);
  EXPECT_EQ(faulty.opened.back(), victim_path);
  // Every file written before it is exactly what a clean run writes; the stale file is untouched;
  // nothing after it exists.
  for (const std::string& name : before) {
    ASSERT_TRUE(faulty.files.count(name)) << name;
    EXPECT_EQ(faulty.files.at(name), clean.files.at(name)) << name;
  }
  EXPECT_EQ(faulty.files.at("keep.txt"), stale.at("keep.txt"));
  size_t expected_count = before.size() + 1;  // and keep.txt
  if (c.fault != Fault::kOpen) {
    ASSERT_TRUE(faulty.files.count(c.victim));
    // A failed write leaves the file incomplete; a failed close comes after every byte.
    if (c.fault == Fault::kClose) {
      EXPECT_EQ(faulty.files.at(c.victim), clean.files.at(c.victim));
    } else {
      EXPECT_NE(faulty.files.at(c.victim), clean.files.at(c.victim));
    }
    ++expected_count;
  }
  EXPECT_EQ(faulty.files.size(), expected_count);
}

INSTANTIATE_TEST_SUITE_P(Run, FaultInjection, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param_info) {
                           std::string name = param_info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The same faults one layer down, where the error's numeric code can be seen.
struct CodeCase {
  const char* name;
  Fault fault;
  int error;
  int code;
  const char* message;
};

const CodeCase kCodeCases[] = {
    {"disk full", Fault::kWrite, ENOSPC, 28, "I/O error 28"},
    {"short write", Fault::kShortWrite, 0, 101, "Disk full"},
    {"access denied", Fault::kOpen, EACCES, 5, "File access denied"},
    {"missing directory", Fault::kOpen, ENOENT, 3, "Invalid filename"},
    {"too many open files", Fault::kOpen, EMFILE, 4, "Too many open files"},
    {"system file table full", Fault::kOpen, ENFILE, 4, "Too many open files"},
    {"not permitted", Fault::kOpen, EPERM, 5, "File access denied"},
    {"read-only file system", Fault::kOpen, EROFS, 5, "File access denied"},
};

TEST(FaultInjectionCodes, StylesheetWriteFailuresCarryTheirCode) {
  for (const CodeCase& c : kCodeCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScopedFaults faults(c.fault, "out.css", c.error);
    try {
      WriteTextFile((dir / "out.css").string(), ".a {\r\n}");
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), c.code);
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST(FaultInjectionCodes, PngWriteFailuresCarryTheirCode) {
  TBitmap piece;
  piece.SetSize(25, 20);
  for (const CodeCase& c : kCodeCases) {
    if (c.fault == Fault::kOpen) continue;  // a PNG that cannot be opened is EFCreateError
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScopedFaults faults(c.fault, "piece.png", c.error);
    try {
      SaveBitmapAsPng(piece, (dir / "piece.png").string());
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), c.code);
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST(FaultInjectionCodes, PngThatCannotBeOpenedIsACreateError) {
  TBitmap piece;
  piece.SetSize(3, 3);
  TempDir dir;
  ScopedFaults faults(Fault::kOpen, "piece.png", EACCES);
  const fs::path file = dir / "piece.png";
  try {
    SaveBitmapAsPng(piece, file.string());
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file \"" + file.string() + "\". Permission denied");
  }
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace skinslice::test::app_fault_injection_test
