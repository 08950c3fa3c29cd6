// Encoded PNG files kept by a description of everything their bytes depend on, so that a picture
// met again is written from the kept bytes instead of being encoded again. The writer streams the
// description into an object the cache gives it (the cache decides what it keeps of it: a digest,
// or the bytes themselves), then asks the cache for a file under that description; equal
// descriptions give equal files.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_stream.h"

namespace skinslice {

class TEncodedPngCache {
public:
  // Takes one image's description as it is written; made by the cache for one image only.
  class TDescription : public TStream {};

  using File = std::shared_ptr<const std::vector<uint8_t>>;

  virtual ~TEncodedPngCache() = default;

  virtual std::unique_ptr<TDescription> StartDescription() = 0;

  // The file kept for a finished description, or nullptr. Called from any thread.
  virtual File Find(TDescription& description) = 0;

  // Keeps a file for its description; it may drop older files, or this one, to stay within its
  // bounds.
  virtual void Keep(TDescription& description, File file) = 0;
};

// The cache through which every PNG written to a file goes; nullptr, the default, for none.
TEncodedPngCache* EncodedPngCache() noexcept;
void SetEncodedPngCache(TEncodedPngCache* cache) noexcept;

// Installs a cache for the lifetime of this object: every PNG file written meanwhile goes
// through it. nullptr installs none.
class ScopedEncodedPngCache {
public:
  explicit ScopedEncodedPngCache(TEncodedPngCache* cache) noexcept { SetEncodedPngCache(cache); }
  ~ScopedEncodedPngCache() { SetEncodedPngCache(nullptr); }
  ScopedEncodedPngCache(const ScopedEncodedPngCache&) = delete;
  ScopedEncodedPngCache& operator=(const ScopedEncodedPngCache&) = delete;
};

}  // namespace skinslice
