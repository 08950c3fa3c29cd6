// The live progress line and the closing summary of a batch.
#pragma once

#include <cstddef>
#include <string>

namespace skinslice::batch {

struct Tally {
  size_t total = 0;
  size_t converted = 0;
  size_t failed = 0;
  size_t not_skins = 0;
  size_t duplicates = 0;
  size_t reused = 0;  // of the converted: kept from an earlier run
  size_t Done() const { return converted + failed + not_skins + duplicates; }
};

// 70123 -> "70,123".
std::string GroupedCount(size_t count);

// "3 s", "12 min 3 s", "2 h 5 min".
std::string Duration(double seconds);

// "1,234/70,123 skins  45.2/s  25 min 3 s left  3 failed"
std::string ProgressLine(const Tally& tally, double seconds);

// "70,123 skins: 69,780 converted, 20 duplicates, 250 failed, 73 not skins, in 12 min 3 s", with
// "converted (69,000 reused)" when some were kept from an earlier run.
std::string SummaryLine(const Tally& tally, double seconds);

}  // namespace skinslice::batch
