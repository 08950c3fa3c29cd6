#include "batch/entry_rule.h"

#include <algorithm>
#include <tuple>

#include "platform/ascii_case.h"

namespace skinslice::batch {
namespace {

// Smaller is better: depth, then not the exact spelling, then the whole name.
auto Rank(std::string_view entry_name, std::string_view input_name) {
  return std::make_tuple(EntryDepth(entry_name), EntryBaseName(entry_name) != input_name, entry_name);
}

}  // namespace

std::string_view EntryBaseName(std::string_view entry_name) {
  const size_t last = entry_name.find_last_of("/\\");
  return last == std::string_view::npos ? entry_name : entry_name.substr(last + 1);
}

size_t EntryDepth(std::string_view entry_name) {
  return static_cast<size_t>(std::count_if(entry_name.begin(), entry_name.end(), [](char c) { return c == '/' || c == '\\'; }));
}

std::array<std::optional<size_t>, kSkinInputNames.size()> ChooseInputEntries(const std::vector<std::string>& names) {
  std::array<std::optional<size_t>, kSkinInputNames.size()> chosen{};
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view base = EntryBaseName(names[i]);
    for (size_t k = 0; k < kSkinInputNames.size(); ++k) {
      if (!EqualIgnoringAsciiCase(base, kSkinInputNames[k])) continue;
      if (!chosen[k] || Rank(names[i], kSkinInputNames[k]) < Rank(names[*chosen[k]], kSkinInputNames[k])) chosen[k] = i;
    }
  }
  return chosen;
}

}  // namespace skinslice::batch
