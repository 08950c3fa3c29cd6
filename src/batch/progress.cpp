/*
 * Turns a batch's counts and elapsed seconds into text. The functions keep no state: the rate is
 * the average over the whole time given, worked out afresh on each call.
 */
#include "batch/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skinslice::batch {
namespace {

std::string Plural(size_t count, const char* one, const char* many) {
  return GroupedCount(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string GroupedCount(size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // In 70123, three digits remain at i = 2, so the comma goes before the 1: 70,123.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string Duration(double seconds) {
  // Rounded before the unit is chosen, so 59.6 becomes "1 min 0 s" and not "60 s".
  const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

std::string ProgressLine(const Tally& tally, double seconds) {
  const size_t done = tally.Done();
  std::string line = GroupedCount(done) + "/" + GroupedCount(tally.total) + " skins";
  // Without elapsed time or a finished skin there is no rate to divide by.
  if (seconds > 0 && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    char rate_text[32];
    std::snprintf(rate_text, sizeof rate_text, "%.1f/s", rate);
    line += std::string("  ") + rate_text;
    // With 100 of 400 done in 20 s the rate is 5/s, and 300 / 5 gives "1 min 0 s left". Done must
    // not exceed total, as the unsigned difference would wrap.
    line += "  " + Duration(static_cast<double>(tally.total - done) / rate) + " left";
  }
  line += "  " + GroupedCount(tally.failed) + " failed";
  return line;
}

std::string SummaryLine(const Tally& tally, double seconds) {
  std::string line = Plural(tally.total, "skin", "skins") + ": " + GroupedCount(tally.converted) + " converted";
  if (tally.reused > 0) line += " (" + GroupedCount(tally.reused) + " reused)";
  return line + ", " + Plural(tally.duplicates, "duplicate", "duplicates") + ", " + GroupedCount(tally.failed) + " failed, " + Plural(tally.not_skins, "not a skin", "not skins") + ", in " +
         Duration(seconds);
}

}  // namespace skinslice::batch
