#include "app/playlist_styles.h"

#include <string_view>

#include <cstdint>
#include <vector>

#include "app/conversion.h"
#include "platform/blank_trim.h"
#include "platform/ini_file.h"
#include "text/line_list.h"

namespace skinslice {
namespace {

constexpr const char* kSettingsFile = "pledit.txt";
constexpr const char* kStylesheetFile = "pledit.css";
constexpr const char* kTextSection = "Text";

void AddStyleProperty(const TMemIniFile& settings, TStringDynArray& lines, const std::string& key,
                      const std::string& property) {
  const std::string value = DeclarationValue(settings.ReadString(kTextSection, key, ""));
  if (!value.empty()) AppendLine(lines, "  " + property + ": " + value + ";");
}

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

constexpr const char* kStyleKeys[] = {"Normal", "NormalBG", "Font", "Current", "SelectedBG"};
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What a person looking after skins wants to hear about pledit.txt: values the filter dropped,
// and a byte-order mark that hides the [Text] header on the first line.
void WarnAboutSettings(Conversion& run, const std::string& settings_file, std::string_view text,
                       const TMemIniFile& settings, const std::string& stylesheet) {
  if (text.starts_with(kUtf8ByteOrderMark) &&
      PlaylistStylesText(TMemIniFile::FromText(text.substr(kUtf8ByteOrderMark.size()))) != stylesheet) {
    run.Warn("byte-order-mark-hides-text", settings_file,
             "a byte-order mark hides the [Text] section: the stylesheet holds no colours or font");
  }
  for (const char* key : kStyleKeys) {
    const std::string value = settings.ReadString(kTextSection, key, "");
    const std::string_view declared = TrimBlanks(std::string_view(value).substr(0, value.find(';')));
    if (!declared.empty() && DeclarationValue(value).empty()) {
      run.Warn("value-left-out", settings_file,
               std::string(key) + "=" + std::string(declared) + " is left out of pledit.css: it could reach "
                                                                 "beyond its declaration");
    }
  }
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

std::string PlaylistStylesText(const TMemIniFile& settings) {
  TStringDynArray lines;
  AppendLine(lines, ".skin_text {");
  AddStyleProperty(settings, lines, "Normal", "color");
  AddStyleProperty(settings, lines, "NormalBG", "background-color");
  AddStyleProperty(settings, lines, "Font", "font-family");
  AppendLine(lines, "}");
  for (const char* selector : {".skin_text ::-moz-selection {", ".skin_text ::selection {"}) {
    AppendLine(lines, selector);
    AddStyleProperty(settings, lines, "Current", "color");
    AddStyleProperty(settings, lines, "SelectedBG", "background-color");
    AppendLine(lines, "}");
  }
  return JoinLines(lines, "\r\n");
}

void WritePlaylistStyles(Conversion& run) {
  const auto settings_file = run.FindInput(kSettingsFile);
  std::vector<uint8_t> bytes;
  if (settings_file) bytes = run.ReadInput(*settings_file);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const TMemIniFile settings = TMemIniFile::FromText(text);
  const std::string stylesheet = PlaylistStylesText(settings);
  if (settings_file) WarnAboutSettings(run, *settings_file, text, settings, stylesheet);
  run.WriteText(kStylesheetFile, stylesheet);
}

}  // namespace skinslice
