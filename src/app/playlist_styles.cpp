#include "app/playlist_styles.h"

#include "app/output_files.h"
#include "platform/ini_file.h"
#include "platform/input_files.h"
#include "text/line_list.h"
#include "text/text_file.h"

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

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string DeclarationValue(const std::string& value) {
  std::string declared = value.substr(0, value.find(';'));
  while (!declared.empty() && IsBlankOrControl(declared.back())) declared.pop_back();
  size_t first = 0;
  while (first < declared.size() && IsBlankOrControl(declared[first])) ++first;
  declared.erase(0, first);
  if (declared.find_first_of("{}\\") != std::string::npos || declared.find("/*") != std::string::npos) return {};
  return declared;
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

void WritePlaylistStyles() {
  const auto settings_file = FindInputFile(kSettingsFile);
  const TMemIniFile settings = settings_file ? TMemIniFile(*settings_file) : TMemIniFile();
  WriteTextFile(OutputPath(kStylesheetFile), PlaylistStylesText(settings));
}

}  // namespace skinslice
