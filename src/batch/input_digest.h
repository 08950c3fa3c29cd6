// A skin's identity: the MD5 and SHA-256 of its input, as collections key their skins. An
// archive's are those of its bytes; a folder's those of its input files, laid out as
// FolderDigestPart says. The hashes are OpenSSL's (libcrypto).
#pragma once

#include <cstdint>
#include <functional>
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
  // Against the digests an earlier run recorded for the same input: only SHA-256 is computed,
  // and bytes whose SHA-256 is the recorded one have the recorded MD5. That is what makes a
  // second run over an unchanged collection cheap: MD5 costs about twice what SHA-256 does.
  explicit DigestBuilder(const Digests& recorded);
  ~DigestBuilder();
  DigestBuilder(const DigestBuilder&) = delete;
  DigestBuilder& operator=(const DigestBuilder&) = delete;

  void Update(std::span<const uint8_t> bytes);
  void Update(std::string_view bytes);
  // Nothing when built against recorded digests whose SHA-256 differs: the bytes are new, and
  // their MD5 takes another reading.
  std::optional<Digests> Finish();

private:
  struct Contexts;
  std::unique_ptr<Contexts> contexts_;
  std::optional<Digests> recorded_;
};

// The digests of the bytes feed gives a builder; nothing when feed says they cannot be read
// (returns false). With recorded digests (an earlier run's for the same input), as DigestBuilder
// takes them: the bytes are fed again, for both digests, only when their SHA-256 differs.
std::optional<Digests> DigestsOf(const std::function<bool(DigestBuilder&)>& feed, const std::optional<Digests>& recorded);

// The digests of the regular file at path, read from its start to its end; nothing when it
// cannot be opened or read, or is not a regular file (a pipe read here would be spent). Recorded
// digests are taken as DigestsOf takes them.
std::optional<Digests> FileDigests(const std::string& path, const std::optional<Digests>& recorded = std::nullopt);

// What a folder skin's digest covers for one input file: the file's name as stored in the
// folder, a zero byte, its length in decimal digits, a zero byte; its bytes follow. The files come
// in byte order of their input names in lower case.
std::string FolderDigestPart(std::string_view stored_name, size_t length);

}  // namespace skinslice::batch
