/*
 * Maps input names to archive entries in one pass over the entry names: the base name decides
 * which input an entry may stand for, and the depth decides between rivals. An input name that no
 * entry matches keeps an empty slot.
 */
#include "batch/entry_rule.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace skinslice::batch {

std::string_view EntryBaseName(std::string_view entry_name) {
  const size_t last = entry_name.find_last_of("/\\");
  return last == std::string_view::npos ? entry_name : entry_name.substr(last + 1);
}

size_t EntryDepth(std::string_view entry_name) {
  return static_cast<size_t>(std::count_if(entry_name.begin(), entry_name.end(), [](char c) { return c == '/' || c == '\\'; }));
}

// For entries "x/N", "N", "n", where N is an input name, index 0 is chosen first, 1 replaces it
// (depth 0 against 1), and 2 replaces 1 at equal depth.
std::array<std::optional<size_t>, kSkinInputNames.size()> ChooseInputEntries(const std::vector<std::string>& names) {
  std::array<std::optional<size_t>, kSkinInputNames.size()> chosen{};
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view base = EntryBaseName(names[i]);
    for (size_t k = 0; k < kSkinInputNames.size(); ++k) {
      if (!EqualIgnoringAsciiCase(base, kSkinInputNames[k])) continue;
      // Entries come in archive order: at equal depth the later one replaces the chosen one.
      if (!chosen[k] || EntryDepth(names[i]) <= EntryDepth(names[*chosen[k]])) chosen[k] = i;
    }
  }
  return chosen;
}

}  // namespace skinslice::batch
