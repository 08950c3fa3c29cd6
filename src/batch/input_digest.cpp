/*
 * Computes the MD5 and SHA-256 of a file, or of whatever bytes a caller feeds, in one pass. With
 * recorded digests the builder computes only SHA-256 and takes over the recorded MD5 when the
 * SHA-256 agrees. When it differs, DigestsOf feeds a second builder from the start to get both.
 */
#include "batch/input_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "batch/digest_context.h"
#include "platform/owned_descriptor.h"

namespace skinslice::batch {
namespace {

// Ends the context, so it can be called once per context. Each byte gives two digits, high half
// first: 0xa7 becomes "a7".
std::string FinishHex(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context, digest, &size) != 1) throw std::runtime_error("the digest cannot be finished");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// Feeds the bytes of the regular file at path to builder; false when it cannot be opened or
// read, or is not a regular file.
bool ReadFileInto(const std::string& path, DigestBuilder& builder) {
  // O_NONBLOCK keeps the open from waiting for a writer when path is a FIFO; fstat then checks the
  // very file that was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const OwnedDescriptor closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  uint8_t block[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // Blocks read earlier are already in builder, so after false its digests must not be used.
    if (got < 0) return false;
    if (got == 0) return true;
    builder.Update(std::span<const uint8_t>(block, static_cast<size_t>(got)));
  }
}

}  // namespace

struct DigestBuilder::Contexts {
  DigestContext md5;  // none when the MD5 is the recorded one
  DigestContext sha256 = NewDigestContext(EVP_sha256());
};

DigestBuilder::DigestBuilder() : contexts_(std::make_unique<Contexts>()) { contexts_->md5 = NewDigestContext(EVP_md5()); }

DigestBuilder::DigestBuilder(const Digests& recorded) : contexts_(std::make_unique<Contexts>()), recorded_(recorded) {}

// Defined here, where Contexts is complete, as destroying the owned pointer requires.
DigestBuilder::~DigestBuilder() = default;

void DigestBuilder::Update(std::span<const uint8_t> bytes) {
  // An empty md5 context means the recorded MD5 is in use, and the bytes go to SHA-256 alone.
  if ((contexts_->md5 && EVP_DigestUpdate(contexts_->md5.get(), bytes.data(), bytes.size()) != 1) ||
      EVP_DigestUpdate(contexts_->sha256.get(), bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("the digest cannot be updated");
  }
}

void DigestBuilder::Update(std::string_view bytes) {
  Update(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<Digests> DigestBuilder::Finish() {
  std::string sha256 = FinishHex(contexts_->sha256.get());
  if (!recorded_) return Digests{FinishHex(contexts_->md5.get()), std::move(sha256)};
  // No MD5 was computed for these bytes, so a mismatch has no full result to give.
  if (sha256 != recorded_->sha256) return std::nullopt;
  return Digests{recorded_->md5, std::move(sha256)};
}

// feed may run twice and must supply the same bytes from the beginning each time. When it fails,
// the result is empty at once, without a second try.
std::optional<Digests> DigestsOf(const std::function<bool(DigestBuilder&)>& feed, const std::optional<Digests>& recorded) {
  if (recorded) {
    DigestBuilder against_recorded(*recorded);
    if (!feed(against_recorded)) return std::nullopt;
    if (std::optional<Digests> digests = against_recorded.Finish()) return digests;
  }
  DigestBuilder builder;
  if (!feed(builder)) return std::nullopt;
  return builder.Finish();
}

std::optional<Digests> FileDigests(const std::string& path, const std::optional<Digests>& recorded) {
  return DigestsOf([&path](DigestBuilder& builder) { return ReadFileInto(path, builder); }, recorded);
}

// The zero bytes keep name and length apart: "a1" with 2 and "a" with 12 would otherwise both read
// "a12".
std::string FolderDigestPart(std::string_view stored_name, size_t length) {
  std::string part(stored_name);
  part += '\0';
  part += std::to_string(length);
  part += '\0';
  return part;
}

}  // namespace skinslice::batch
