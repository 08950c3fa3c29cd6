// Finding and reading the skin's input files in the working directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skinslice {

// The entry that stands for the plain file name `name` in the working directory, when it exists
// and is not a directory. Skins come from case-insensitive systems (GEN.BMP, Pledit.txt), so
// when the exact name is absent an entry whose name equals it ignoring ASCII letter case counts
// too: the exact name wins, and among several case variants the first in byte order.
// Returns the entry's real name, or nothing.
std::optional<std::string> FindInputFile(const std::string& name);

// Reads the whole file. A file that cannot be opened raises EFOpenError
// "Cannot open file "%s". %s"; a failing read raises EReadError "Stream read error".
// A file that is not a regular one (a pipe, a device) is read without blocking and at most
// kMaxSpecialFileBytes of it, so a planted pipe or /dev/zero cannot hang the run.
std::vector<uint8_t> ReadFileBytes(const std::string& name);

// No skin file worth reading comes from a pipe or a device; a planted link to /dev/zero must not
// cost more memory than a real sheet does.
inline constexpr size_t kMaxSpecialFileBytes = size_t{1} << 24;

}  // namespace skinslice
