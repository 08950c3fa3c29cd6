/*
 * Turns settings text into a list of sections in file order, each with its own key and value
 * entries, and answers lookups from that list. Section names and keys are stored upper-cased and
 * lookups upper-case the wanted name the same way, so a plain byte comparison ignores case.
 * Duplicates stay as separate entries, and the direction of the search decides which one wins.
 */
#include "platform/ini_file.h"

#include "platform/blank_trim.h"
#include "platform/folder_source.h"

namespace skinslice {
namespace {

// Upper case in the system's 8-bit character set (Windows-1252).
unsigned char UpperCaseByte(unsigned char b) {
  // Lower and upper case lie 32 apart here, so 0xE9 becomes 0xC9. 0xF7 is the division sign, not a
  // letter, and must stay as it is.
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) return static_cast<unsigned char>(b - 32);
  switch (b) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return b;
  }
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(UpperCaseByte(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

TMemIniFile::TMemIniFile(const std::string& name) {
  const std::vector<uint8_t> bytes = FolderSource::WorkingDirectory().ReadInputFile(name);
  // The view points into bytes, which live only until the constructor ends; Parse copies all it
  // keeps into strings.
  Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TMemIniFile TMemIniFile::FromText(std::string_view text) {
  TMemIniFile ini;
  ini.Parse(text);
  return ini;
}

void TMemIniFile::Parse(std::string_view text) {
  // A zero byte ends the text.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

  size_t pos = 0;
  while (pos < text.size()) {
    // Lines end at CR LF, a lone CR or a lone LF.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimBlanks(text.substr(pos, end - pos));
    pos = end;
    // CR LF counts as one line end: in "a\r\nb" the first line ends at 1 and the next starts at 3.
    if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;

    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated header opens a new section instead of extending the earlier one, which is what
      // lets the two lookups differ.
      sections_.push_back(Section{UpperCase(TrimBlanks(line.substr(1, line.size() - 2))), {}});
      continue;
    }
    if (sections_.empty()) continue;  // before the first section header
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;  // no key: never found
    // Only the first "=" splits the line, so "a=b=c" gives key "A" and value "b=c".
    sections_.back().entries.push_back(
        Entry{UpperCase(TrimBlanks(line.substr(0, eq))), std::string(TrimBlanks(line.substr(eq + 1)))});
  }
}

std::string TMemIniFile::ValueIn(const Section& section, std::string_view key, const std::string& default_value) {
  const std::string wanted_key = UpperCase(key);
  for (auto e = section.entries.rbegin(); e != section.entries.rend(); ++e) {
    // The last line with the key decides even when its value is empty: after "k=1" and "k=" the
    // result is the default, not "1".
    if (e->key == wanted_key) return e->value.empty() ? default_value : e->value;
  }
  return default_value;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    const std::string& default_value) const {
  const std::string wanted_section = UpperCase(section);
  // Only the last section of that name is searched.
  for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
    if (s->name == wanted_section) return ValueIn(*s, key, default_value);
  }
  return default_value;
}

std::string TMemIniFile::ReadStringInFirstSection(std::string_view section, std::string_view key,
                                                  const std::string& default_value) const {
  const std::string wanted_section = UpperCase(section);
  for (const Section& s : sections_) {
    if (s.name == wanted_section) return ValueIn(s, key, default_value);
  }
  return default_value;
}

}  // namespace skinslice
