// The encoded PNG files of a run, kept by the SHA-256 of their descriptions so that a picture met
// again, in the same skin or another, is written from the kept bytes: the most recently used
// files, within a fixed number of bytes, shared by the run's workers.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "png/encoded_png_cache.h"

namespace skinslice::batch {

class PngFileCache final : public TEncodedPngCache {
public:
  // A run's pieces are a few hundred bytes to a few KiB each, its window pictures tens of KiB, so
  // 64 MiB holds the pictures of the last several hundred skins: enough to meet the sheets a
  // collection carries from skin to skin, at a memory that stays the same however long the run.
  static constexpr size_t kDefaultMaxBytes = size_t{64} << 20;
  // What a kept file costs beyond its bytes: its list and index nodes, its shared owner and
  // vector, and their allocations' headers. Counted, so that many small files stay in bounds.
  static constexpr size_t kEntryOverheadBytes = 192;

  struct Counts {
    uint64_t found = 0;     // files written from kept bytes
    uint64_t missed = 0;    // files encoded
    size_t kept_files = 0;  // now
    size_t kept_bytes = 0;  // now, with each file's overhead
  };

  explicit PngFileCache(size_t max_bytes = kDefaultMaxBytes);

  std::unique_ptr<TDescription> StartDescription() override;
  File Find(TDescription& description) override;
  // A file of more than an eighth of the bound is not kept.
  void Keep(TDescription& description, File file) override;

  Counts Now() const;

private:
  using Key = std::array<uint8_t, 32>;
  struct KeyHash {
    size_t operator()(const Key& key) const noexcept;
  };
  struct Entry {
    Key key;
    File file;
  };
  struct MdFree {
    void operator()(EVP_MD* md) const noexcept { EVP_MD_free(md); }
  };

  static Key KeyOf(TDescription& description);
  static size_t CostOf(const File& file) { return file->capacity() + kEntryOverheadBytes; }

  const size_t max_bytes_;
  const std::unique_ptr<EVP_MD, MdFree> sha256_;  // fetched once: a fetch per file costs a lock
  mutable std::mutex mutex_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> by_key_;
  size_t kept_bytes_ = 0;
  std::atomic<uint64_t> found_{0};
  std::atomic<uint64_t> missed_{0};
};

}  // namespace skinslice::batch
