// The report of an error that ends a run, and the texts of system failures.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/error_report.h"
#include "platform/exceptions.h"
#include "platform/system_errors.h"

namespace skinslice::platform_error_report_test {
namespace {

// The report adds a period when the message ends without one. An empty message gets none and
// leaves a blank line, and a message of just "." keeps its single period.
TEST(FormatErrorReport, AddsAPeriodOnlyWhereTheMessageLacksOne) {
  struct Case {
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {"Invalid filename", "Exception EInOutError in module skinslice at 0000ABCD.\r\nInvalid filename.\r\n"},
      {"Ends with a period.", "Exception EInOutError in module skinslice at 0000ABCD.\r\nEnds with a period.\r\n"},
      {"", "Exception EInOutError in module skinslice at 0000ABCD.\r\n\r\n"},
      {".", "Exception EInOutError in module skinslice at 0000ABCD.\r\n.\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatErrorReport("EInOutError", "skinslice", 0xABCD, c.message), c.expected) << c.message;
  }
}

// The address is padded with zeros to eight digits, so 0xABCD above prints as 0000ABCD and zero as
// 00000000.
TEST(FormatErrorReport, ShowsTheAddressAsEightUpperCaseHexDigits) {
  EXPECT_EQ(FormatErrorReport("E", "m", 0xDEADBEEF, "x"), "Exception E in module m at DEADBEEF.\r\nx.\r\n");
  EXPECT_EQ(FormatErrorReport("E", "m", 0, "x"), "Exception E in module m at 00000000.\r\nx.\r\n");
}

// noinline keeps this a function of its own. Inlined into the test, the call would return into the
// test's code and the address range checked below would no longer hold.
[[gnu::noinline]] void RaiseHere() { Raise<EReadError>(kStreamReadErrorMessage); }

TEST(Raise, StampsTheRaiseSiteInsideThisModule) {
  try {
    RaiseHere();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EReadError");
    EXPECT_EQ(e.Message(), "Stream read error");
    const auto site = reinterpret_cast<uintptr_t>(e.RaiseAddress());
    const auto function = reinterpret_cast<uintptr_t>(&RaiseHere);
    // The return address lies within the raising function's code, a few bytes after its start.
    EXPECT_GT(site, function);
    // The body is one call, so its return address lies well within 256 bytes; a much longer body
    // could break this limit.
    EXPECT_LT(site, function + 256);
    // Both offsets are taken from the same module base, so the base cancels and their difference
    // equals that of the raw addresses.
    EXPECT_EQ(ModuleOffset(e.RaiseAddress()) - ModuleOffset(reinterpret_cast<const void*>(function)),
              site - function);
  }
}

TEST(SysErrorText, DropsTrailingPeriodsAndBlanks) {
  EXPECT_EQ(SysErrorText(ENOENT), "No such file or directory");
  for (int err : {EACCES, EISDIR, ENOSPC, EIO}) {
    const std::string text = SysErrorText(err);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    // The cast matters where char is signed: a byte above 127 would compare as negative and fail
    // the check against the blank, 32.
    EXPECT_GT(static_cast<unsigned char>(text.back()), 32);
  }
}

TEST(ErrorClasses, CarryTheirOwnClassNames) {
  EXPECT_STREQ(EFOpenError("m").ClassName(), "EFOpenError");
  EXPECT_STREQ(EFCreateError("m").ClassName(), "EFCreateError");
  EXPECT_STREQ(EInvalidGraphic("m").ClassName(), "EInvalidGraphic");
  EXPECT_STREQ(EInvalidGraphicOperation("m").ClassName(), "EInvalidGraphicOperation");
  EXPECT_STREQ(EOSError("m").ClassName(), "EOSError");
  EXPECT_STREQ(EOutOfMemory("m").ClassName(), "EOutOfMemory");
  EXPECT_STREQ(EInOutError(5, "m").ClassName(), "EInOutError");
}

}  // namespace
}  // namespace skinslice::platform_error_report_test
