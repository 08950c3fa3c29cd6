// Error classes of the platform layer. Every error that ends a run is one of these: it carries
// its class name, its message and the code address that raised it, which the error report shows.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace skinslice {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  virtual const char* ClassName() const noexcept { return "Exception"; }
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // Code address of the raise site; 0 when the error was thrown without Raise.
  const void* RaiseAddress() const noexcept { return raise_address_; }
  void SetRaiseAddress(const void* address) noexcept { raise_address_ = address; }

private:
  std::string message_;
  const void* raise_address_ = nullptr;
};

#define SKINSLICE_ERROR_CLASS(Name)                                     \
  class Name : public Exception {                                       \
  public:                                                               \
    using Exception::Exception;                                         \
    const char* ClassName() const noexcept override { return #Name; }   \
  }

SKINSLICE_ERROR_CLASS(EFOpenError);
SKINSLICE_ERROR_CLASS(EFCreateError);
SKINSLICE_ERROR_CLASS(EReadError);
SKINSLICE_ERROR_CLASS(EInvalidGraphic);
SKINSLICE_ERROR_CLASS(EInvalidGraphicOperation);
SKINSLICE_ERROR_CLASS(EOSError);
SKINSLICE_ERROR_CLASS(EOutOfMemory);
SKINSLICE_ERROR_CLASS(EInvalidCast);

// An I/O error of the file writers, with its numeric code.
class EInOutError : public Exception {
public:
  EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
  const char* ClassName() const noexcept override { return "EInOutError"; }
  int ErrorCode() const noexcept { return code_; }

private:
  int code_;
};

inline constexpr const char* kOutOfMemoryMessage = "Out of memory";
inline constexpr const char* kStreamReadErrorMessage = "Stream read error";
inline constexpr const char* kInvalidBitmapMessage = "Bitmap image is not valid";
inline constexpr const char* kScanLineRangeMessage = "Scan line index out of range";
inline constexpr const char* kInvalidCastMessage = "Invalid class typecast";

// Throws E(args...) stamped with the caller's code address. Never inlined, so that the
// return address is the raise site in the caller.
template <class E, class... Args>
[[noreturn]] [[gnu::noinline]] void Raise(Args&&... args) {
  E error(std::forward<Args>(args)...);
  error.SetRaiseAddress(__builtin_extract_return_addr(__builtin_return_address(0)));
  throw error;
}

}  // namespace skinslice
