// Which archive entries stand for the input names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion_run.h"
#include "classic/classic_inputs.h"

namespace skinslice::batch {

// Every name a skin is read from: the six of the generic sheets, then the classic windows'
// files. A folder or archive holding any of them is a skin.
inline constexpr auto kSkinInputNames = classic::JoinNames(kInputNames, classic::kClassicInputNames);

// The base name of an archive entry: what follows its last "/" or "\" (archives made on other
// systems use either).
std::string_view EntryBaseName(std::string_view entry_name);

// Separators in the entry name: 0 for an entry at the archive's top.
size_t EntryDepth(std::string_view entry_name);

// For each input name (kSkinInputNames order), the index of the entry that stands for it among the
// names of the archive's regular files, in archive order: the candidates are the entries whose
// base name equals the input name ignoring ASCII case; the shallowest wins, then the last in the
// archive. Unpacked onto a disk that ignores letter case, as players unpack skins, each later
// entry replaces the earlier one of the same name: the last is what the player shows.
std::array<std::optional<size_t>, kSkinInputNames.size()> ChooseInputEntries(const std::vector<std::string>& names);

}  // namespace skinslice::batch
