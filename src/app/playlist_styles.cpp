/*
 * Turns the playlist settings into one stylesheet. WritePlaylistStyles parses the settings bytes,
 * builds the text through PlaylistStylesText, reports doubtful settings and then writes. A missing
 * settings file takes the same path as empty text, so the stylesheet is written either way, but
 * without warnings.
 */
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

void AddStyleProperty(TStringDynArray& lines, const std::string& value, const std::string& property) {
  // An empty value leaves the whole line out, so the rule never holds a property without a value.
  if (!value.empty()) AppendLine(lines, "  " + property + ": " + value + ";");
}

constexpr const char* kStyleKeys[] = {"Normal", "NormalBG", "Font", "Current", "SelectedBG"};
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What a person looking after skins wants to hear about pledit.txt: values the filter dropped,
// and a byte-order mark that hides the [Text] header on the first line.
void WarnAboutSettings(Conversion& run, const std::string& settings_file, std::string_view text,
                       const TMemIniFile& settings, const std::string& stylesheet) {
  // Parses again without the three mark bytes and compares the results: a mark that changes
  // nothing in the stylesheet gives no warning.
  if (text.starts_with(kUtf8ByteOrderMark) &&
      PlaylistStylesText(TMemIniFile::FromText(text.substr(kUtf8ByteOrderMark.size()))) != stylesheet) {
    run.Warn("byte-order-mark-hides-text", settings_file,
             "a byte-order mark hides the [Text] section: the stylesheet holds no colours or font");
  }
  for (const char* key : kStyleKeys) {
    const std::string value = settings.ReadString(kTextSection, key, "");
    // Tells a dropped value from one that was never there: ";red" is cut to nothing before the
    // first semicolon and stays silent, while a non-empty part that DeclarationValue turns into ""
    // is reported.
    const std::string_view declared = TrimBlanks(std::string_view(value).substr(0, value.find(';')));
    if (!declared.empty() && DeclarationValue(value).empty()) {
      run.Warn("value-left-out", settings_file,
               std::string(key) + "=" + std::string(declared) + " is left out of pledit.css: it could reach "
                                                                 "beyond its declaration");
    }
  }
}

}  // namespace

std::string PlaylistStylesText(const TMemIniFile& settings) {
  const PlaylistText text = ReadPlaylistText(settings);
  TStringDynArray lines;
  AppendLine(lines, ".skin_text {");
  AddStyleProperty(lines, text.normal, "color");
  AddStyleProperty(lines, text.normal_bg, "background-color");
  AddStyleProperty(lines, text.font, "font-family");
  AppendLine(lines, "}");
  // CSS drops a whole rule when one selector in its list is unknown, so the two selection forms
  // need separate rules.
  for (const char* selector : {".skin_text ::-moz-selection {", ".skin_text ::selection {"}) {
    AppendLine(lines, selector);
    AddStyleProperty(lines, text.current, "color");
    AddStyleProperty(lines, text.selected_bg, "background-color");
    AppendLine(lines, "}");
  }
  return JoinLines(lines, "\r\n");
}

void WritePlaylistStyles(Conversion& run) {
  const auto settings_file = run.FindInput(kSettingsFile);
  std::vector<uint8_t> bytes;
  if (settings_file) bytes = run.ReadInput(*settings_file);
  // Only a view: bytes must stay alive and unchanged until the warnings are done.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const TMemIniFile settings = TMemIniFile::FromText(text);
  const std::string stylesheet = PlaylistStylesText(settings);
  if (settings_file) WarnAboutSettings(run, *settings_file, text, settings, stylesheet);
  run.WriteText(kStylesheetFile, stylesheet);
}

}  // namespace skinslice
