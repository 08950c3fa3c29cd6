#include "batch/png_file_cache.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "batch/digest_context.h"

namespace skinslice::batch {
namespace {

// A description digested as it is written; its key is taken once, when it is first asked for.
class Sha256Description final : public TEncodedPngCache::TDescription {
public:
  explicit Sha256Description(const EVP_MD* sha256) : context_(NewDigestContext(sha256)) {}

  // Descriptions come a row at a time, often a few dozen bytes: gathered into blocks, they are
  // digested several times faster than call by call.
  void Write(const void* data, size_t size) override {
    if (finished_) throw std::logic_error("a description was written after its key was taken");
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= buffer_.size()) {
      Flush();
      Update(bytes, size);
      return;
    }
    if (size > buffer_.size() - buffered_) Flush();
    std::memcpy(buffer_.data() + buffered_, bytes, size);
    buffered_ += size;
  }

  const std::array<uint8_t, 32>& Key() {
    if (!finished_) {
      Flush();
      unsigned int size = 0;
      if (EVP_DigestFinal_ex(context_.get(), key_.data(), &size) != 1 || size != key_.size()) {
        throw std::runtime_error("the digest cannot be finished");
      }
      finished_ = true;
    }
    return key_;
  }

private:
  void Update(const uint8_t* bytes, size_t size) {
    if (size > 0 && EVP_DigestUpdate(context_.get(), bytes, size) != 1) throw std::runtime_error("the digest cannot be made");
  }
  void Flush() {
    Update(buffer_.data(), buffered_);
    buffered_ = 0;
  }

  DigestContext context_;
  std::array<uint8_t, 32> key_{};
  bool finished_ = false;
  std::array<uint8_t, 4096> buffer_;
  size_t buffered_ = 0;
};

}  // namespace

size_t PngFileCache::KeyHash::operator()(const Key& key) const noexcept {
  size_t hash = 0;
  std::memcpy(&hash, key.data(), sizeof hash);  // the digest's bytes are already well mixed
  return hash;
}

PngFileCache::PngFileCache(size_t max_bytes) : max_bytes_(max_bytes), sha256_(EVP_MD_fetch(nullptr, "SHA256", nullptr)) {
  if (!sha256_) throw std::runtime_error("the digest SHA-256 is not available");
}

std::unique_ptr<TEncodedPngCache::TDescription> PngFileCache::StartDescription() {
  return std::make_unique<Sha256Description>(sha256_.get());
}

PngFileCache::Key PngFileCache::KeyOf(TDescription& description) {
  // Only this cache's own descriptions are ever given back to it.
  return static_cast<Sha256Description&>(description).Key();
}

TEncodedPngCache::File PngFileCache::Find(TDescription& description) {
  const Key key = KeyOf(description);
  const std::lock_guard lock(mutex_);
  const auto found = by_key_.find(key);
  if (found == by_key_.end()) {
    missed_.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  found_.fetch_add(1, std::memory_order_relaxed);
  recent_.splice(recent_.begin(), recent_, found->second);
  return found->second->file;
}

void PngFileCache::Keep(TDescription& description, File file) {
  if (!file || CostOf(file) > max_bytes_ / 8) return;
  const Key key = KeyOf(description);
  const std::lock_guard lock(mutex_);
  if (by_key_.count(key) != 0) return;  // another worker kept the same file meanwhile
  kept_bytes_ += CostOf(file);
  recent_.push_front(Entry{key, std::move(file)});
  by_key_.emplace(key, recent_.begin());
  while (kept_bytes_ > max_bytes_) {
    kept_bytes_ -= CostOf(recent_.back().file);
    by_key_.erase(recent_.back().key);
    recent_.pop_back();
  }
}

PngFileCache::Counts PngFileCache::Now() const {
  const std::lock_guard lock(mutex_);
  return Counts{found_.load(std::memory_order_relaxed), missed_.load(std::memory_order_relaxed), recent_.size(),
                kept_bytes_};
}

}  // namespace skinslice::batch
