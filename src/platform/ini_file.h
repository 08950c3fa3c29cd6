// The in-memory settings reader: an INI-style file read whole once, then looked up by section
// and key without regard to letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skinslice {

class TMemIniFile {
public:
  // An empty reader: every lookup gives the default.
  TMemIniFile() = default;

  // Reads and parses name (a file that cannot be opened raises EFOpenError).
  explicit TMemIniFile(const std::string& name);

  // Parses text as the file's bytes.
  static TMemIniFile FromText(std::string_view text);

  // The value of key in the last section named section; the last line with the key wins.
  // A missing section or key gives default_value.
  std::string ReadString(std::string_view section, std::string_view key, const std::string& default_value) const;

  // The same lookup in the first section named section, for files whose format lets the first of
  // two same-named sections win: later sections of that name are not searched, even when the
  // first lacks the key.
  std::string ReadStringInFirstSection(std::string_view section, std::string_view key,
                                       const std::string& default_value) const;

private:
  struct Entry {
    std::string key;  // upper-cased; lines without "=" are not kept
    std::string value;
  };
  struct Section {
    std::string name;  // upper-cased
    std::vector<Entry> entries;
  };

  void Parse(std::string_view text);
  // The value of key in section (the last line with the key), or default_value.
  static std::string ValueIn(const Section& section, std::string_view key, const std::string& default_value);

  std::vector<Section> sections_;
};

}  // namespace skinslice
