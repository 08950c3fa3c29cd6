/*
 * Holds one process-wide, unowned cache pointer; release and acquire let a thread that loads it
 * see the cache's prior setup.
 */
#include "png/encoded_png_cache.h"

#include <atomic>

namespace skinslice {
namespace {

std::atomic<TEncodedPngCache*> installed{nullptr};

}  // namespace

TEncodedPngCache* EncodedPngCache() noexcept { return installed.load(std::memory_order_acquire); }

void SetEncodedPngCache(TEncodedPngCache* cache) noexcept { installed.store(cache, std::memory_order_release); }

}  // namespace skinslice
