// Line lists and text files: exact bytes in, exact bytes out, and the error table of the writer.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/exceptions.h"
#include "platform/sys_io.h"
#include "support/scoped_sys_hooks.h"
#include "support/temp_dir.h"
#include "text/line_list.h"
#include "text/text_file.h"

namespace skinslice::text_files_test {
namespace {

using test::ReadText;
using test::TempDir;

// A list of n lines takes n - 1 separators, and empty lines count: two empty strings give one
// "\r\n", while an empty list and a single line give none.
TEST(JoinLines, PlacesTheSeparatorOnlyBetweenNeighbours) {
  struct Case {
    TStringDynArray lines;
    std::string separator;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "\r\n", ""},
      {{"only"}, "\r\n", "only"},
      {{"a", "", "b"}, "\r\n", "a\r\n\r\nb"},
      {{"", ""}, "\r\n", "\r\n"},
      {{"x", "y", "z"}, "", "xyz"},
      {{"1", "2"}, "--", "1--2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinLines(c.lines, c.separator), c.expected) << "lines: " << c.lines.size();
  }
}

TEST(AppendLine, KeepsOrderAndEmptyElements) {
  TStringDynArray lines;
  AppendLine(lines, "first");
  AppendLine(lines, "");
  AppendLine(lines, "last");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "last");
}

TEST(WriteTextFile, StoresTheBytesExactly) {
  TempDir dir;
  // The literal has 19 characters; the length 20 takes in its terminating zero too, so a NUL byte,
  // a lone \n, a \r\n and bytes above 0x7F must all survive.
  const std::string text = std::string("caf\xE9\nline\r\nno end\x01\xFF", 20);
  WriteTextFile((dir / "out.txt").string(), text);
  EXPECT_EQ(ReadText(dir / "out.txt"), text);
}

// The file starts with 100 bytes, so a writer that did nothing for empty text would be caught by
// the size.
TEST(WriteTextFile, EmptyTextEmptiesAnExistingFile) {
  TempDir dir;
  test::WriteText(dir / "out.txt", std::string(100, 'x'));
  WriteTextFile((dir / "out.txt").string(), "");
  EXPECT_EQ(std::filesystem::file_size(dir / "out.txt"), 0u);
}

struct IoErrorCase {
  const char* what;
  int code;
  const char* message;
};

// Returning normally is recorded as a failure without stopping the test, so later cases still run;
// an exception of another type is not caught here and ends the calling test as failed.
void ExpectInOutError(const std::function<void()>& action, const IoErrorCase& expected) {
  try {
    action();
    ADD_FAILURE() << expected.what << ": no error";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.ClassName(), "EInOutError") << expected.what;
    EXPECT_EQ(e.ErrorCode(), expected.code) << expected.what;
    EXPECT_EQ(e.Message(), expected.message) << expected.what;
  }
}

// Both unusable parents, one absent and one a plain file, give code 3; a directory standing at the
// final name gives 5.
TEST(WriteTextFile, FailuresRaiseTheCodeOfTheFailedStep) {
  TempDir dir;
  std::filesystem::create_directory(dir / "taken");
  test::WriteText(dir / "plain", "a file, not a folder");
  ExpectInOutError([&] { WriteTextFile((dir / "missing" / "out.css").string(), "x"); },
                   {"missing directory", 3, "Invalid filename"});
  ExpectInOutError([&] { WriteTextFile((dir / "plain" / "out.css").string(), "x"); },
                   {"a file on the path", 3, "Invalid filename"});
  ExpectInOutError([&] { WriteTextFile((dir / "taken").string(), "x"); },
                   {"a directory at the name", 5, "File access denied"});
}

TEST(WriteTextFile, RefusesASymbolicLinkAtTheNameAndLeavesItsTargetAlone) {
  TempDir dir;
  test::WriteText(dir / "precious.txt", "keep me");
  std::filesystem::create_symlink(dir / "precious.txt", dir / "pledit.css");
  ExpectInOutError([&] { WriteTextFile((dir / "pledit.css").string(), "overwritten"); },
                   {"link at the name", 5, "File access denied"});
  // The error alone would not show whether the target was truncated before the refusal, so its
  // content is checked too.
  EXPECT_EQ(ReadText(dir / "precious.txt"), "keep me");
}

ssize_t FailWithNoSpace(int, const void*, size_t) {
  // errno must be set before returning -1: the test expects this very value, 28 on Linux, as the
  // error code and in the message.
  errno = ENOSPC;
  return -1;
}

// Passes on only the first half and returns the resulting count, so the caller sees a short write
// rather than a failed one.
ssize_t WriteHalf(int fd, const void* data, size_t size) {
  return sysio::SystemHooks().write(fd, data, size / 2);
}

TEST(WriteTextFile, AFullDiskAndAShortWriteAreErrors) {
  TempDir dir;
  {
    test::ScopedSysHooks inject(test::ScopedSysHooks::With(nullptr, &FailWithNoSpace, nullptr));
    ExpectInOutError([&] { WriteTextFile((dir / "full.css").string(), "some text"); },
                     {"no space", ENOSPC, "I/O error 28"});
  }
  {
    test::ScopedSysHooks inject(test::ScopedSysHooks::With(nullptr, &WriteHalf, nullptr));
    ExpectInOutError([&] { WriteTextFile((dir / "short.css").string(), "0123456789"); },
                     {"short write", 101, "Disk full"});
  }
  // Half of the 10 bytes reached the disk, and the file with those 5 stays there after the error.
  EXPECT_EQ(ReadText(dir / "short.css"), "01234");
}

}  // namespace
}  // namespace skinslice::text_files_test
