#include "text/playlist_text.h"

#include <string_view>

#include "platform/blank_trim.h"
#include "platform/ini_file.h"

namespace skinslice {
namespace {

constexpr const char* kTextSection = "Text";

// Strings and brackets must close within the value, or whatever follows the value in the
// stylesheet (and in any stylesheet concatenated after it) would be read as part of it.
bool IsBalanced(std::string_view value) {
  std::string open_brackets;
  char quote = 0;
  for (const char c : value) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      open_brackets.push_back(c);
    } else if (c == ')' || c == ']') {
      const char opener = c == ')' ? '(' : '[';
      if (open_brackets.empty() || open_brackets.back() != opener) return false;
      open_brackets.pop_back();
    }
  }
  return quote == 0 && open_brackets.empty();
}

std::string ValueOf(const TMemIniFile& settings, const char* key) {
  return DeclarationValue(settings.ReadString(kTextSection, key, ""));
}

}  // namespace

std::string DeclarationValue(const std::string& value) {
  const std::string_view declared = TrimBlanks(std::string_view(value).substr(0, value.find(';')));
  // "<" and ">" could close a <style> element the stylesheet is inlined into.
  if (declared.find_first_of("{}\\<>") != std::string_view::npos || declared.find("/*") != std::string_view::npos ||
      !IsBalanced(declared)) {
    return {};
  }
  return std::string(declared);
}

PlaylistText ReadPlaylistText(const TMemIniFile& settings) {
  return PlaylistText{ValueOf(settings, "Normal"), ValueOf(settings, "NormalBG"), ValueOf(settings, "Font"),
                      ValueOf(settings, "Current"), ValueOf(settings, "SelectedBG")};
}

}  // namespace skinslice
