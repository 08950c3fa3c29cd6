// Which archive entries stand for the six input names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion_run.h"

namespace skinslice::batch {

// The base name of an archive entry: what follows its last "/" or "\" (archives made on other
// systems use either).
std::string_view EntryBaseName(std::string_view entry_name);

// Separators in the entry name: 0 for an entry at the archive's top.
size_t EntryDepth(std::string_view entry_name);

// For each input name (kInputNames order), the index of the entry that stands for it among the
// names of the archive's regular files: the candidates are the entries whose base name equals the
// input name ignoring ASCII case; the shallowest wins, then the exact spelling, then the first in
// byte order of the whole entry name.
std::array<std::optional<size_t>, kInputNames.size()> ChooseInputEntries(const std::vector<std::string>& names);

}  // namespace skinslice::batch
