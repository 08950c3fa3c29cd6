// What a fuzz harness asserts: a violated property aborts with a message, so that both libFuzzer
// and the corpus replay stop on it, whatever the build's NDEBUG.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/exceptions.h"

namespace skinslice::fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: fuzz property violated: %s\n", file, line, condition);
  std::abort();
}

// An error is one of the expected kinds when its class name and message are both as listed.
struct ExpectedError {
  std::string_view class_name;
  std::string_view message;  // a message ending in '*' matches by prefix
};

inline bool Matches(const Exception& error, const ExpectedError& expected) {
  if (error.ClassName() != expected.class_name) return false;
  const std::string_view message = error.Message();
  if (!expected.message.empty() && expected.message.back() == '*') {
    return message.substr(0, expected.message.size() - 1) == expected.message.substr(0, expected.message.size() - 1);
  }
  return message == expected.message;
}

template <size_t N>
bool IsExpected(const Exception& error, const ExpectedError (&expected)[N]) {
  for (const ExpectedError& candidate : expected) {
    if (Matches(error, candidate)) return true;
  }
  std::fprintf(stderr, "unexpected error %s: %s\n", error.ClassName(), error.Message().c_str());
  return false;
}

}  // namespace skinslice::fuzz

// For the harnesses' own per-pixel loops: their branches and comparisons tell the fuzzer nothing
// about the code under test, and traced they cost more than that code. Clang leaves them out of
// coverage; the sanitizers still check every access.
#if defined(__clang__)
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_NO_COVERAGE
#endif

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::skinslice::fuzz::Fail(__FILE__, __LINE__, #condition))
