// A skin's identity: the MD5 and SHA-256 of its input, as collections key their skins. An
// archive's are those of its bytes; a folder's those of its input files, laid out as
// FolderDigestPart says. The hashes are OpenSSL's (libcrypto).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace skinslice::batch {

struct Digests {
  std::string md5;     // 32 lower-case hex digits
  std::string sha256;  // 64 lower-case hex digits
};

// Both digests of a stream of bytes fed in parts.
class DigestBuilder {
public:
  DigestBuilder();
  ~DigestBuilder();
  DigestBuilder(const DigestBuilder&) = delete;
  DigestBuilder& operator=(const DigestBuilder&) = delete;

  void Update(std::span<const uint8_t> bytes);
  void Update(std::string_view bytes);
  Digests Finish();

private:
  struct Contexts;
  std::unique_ptr<Contexts> contexts_;
};

// The digests of the regular file at path, read from its start to its end; nothing when it
// cannot be opened or read, or is not a regular file (a pipe read here would be spent).
std::optional<Digests> FileDigests(const std::string& path);

// What a folder skin's digest covers for one input file: the file's name as stored in the
// folder, a zero byte, its length in decimal digits, a zero byte; its bytes follow. The files come
// in byte order of their input names in lower case.
std::string FolderDigestPart(std::string_view stored_name, size_t length);

}  // namespace skinslice::batch
