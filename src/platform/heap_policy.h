// How the process's heap treats memory it gets back. Every PNG save allocates and frees the same
// few hundred kilobytes (deflate's state, the output and row buffers, the image buffer); the C
// library's default gives freed memory at the top of the heap back to the kernel, so the next
// save takes a page fault for every page again, which costs more than encoding a small piece.
#pragma once

#include <cstddef>

namespace skinslice {

// Allocations below this size come from the heap and stay reusable after they are freed.
inline constexpr size_t kHeapReuseLimit = size_t{32} << 20;
// Free memory at the top of the heap up to this size is kept rather than given back.
inline constexpr size_t kHeapKeepLimit = size_t{64} << 20;

// Keeps freed heap memory in the process for the next allocation. Call once, first thing in
// main. Does nothing where the C library offers no such setting.
void RetainFreedHeapMemory() noexcept;

}  // namespace skinslice
