// A hash of a whole input (32-bit FNV-1a), for choices that any mutation may flip.
#pragma once

#include <cstdint>
#include <span>

#include "fuzz_check.h"

namespace skinslice::fuzz {

FUZZ_NO_COVERAGE inline uint32_t InputHash(std::span<const uint8_t> bytes) {
  uint32_t hash = 2166136261u;
  for (const uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
  return hash;
}

}  // namespace skinslice::fuzz
