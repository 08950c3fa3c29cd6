// Where a skin's input files come from: a folder, or the entries chosen from an archive. The
// conversion asks for the six input names only through this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skinslice {

class SkinSource {
public:
  virtual ~SkinSource() = default;

  // The real name of the entry that stands for the input name `name`, when one exists and is
  // not a directory; nothing otherwise.
  virtual std::optional<std::string> FindInputFile(const std::string& name) const = 0;

  // The bytes of the entry found as real_name. Raises EFOpenError "Cannot open file "%s". %s"
  // when it cannot be opened, EReadError "Stream read error" when reading fails.
  virtual std::vector<uint8_t> ReadInputFile(const std::string& real_name) const = 0;
};

// True when the source holds an entry for name that is not a directory.
inline bool FileIsPresent(const SkinSource& source, const std::string& name) {
  return source.FindInputFile(name).has_value();
}

}  // namespace skinslice
