// The playlist's colours and font, section "Text" of pledit.txt, as they may stand in a
// stylesheet. web/pledit.css and the classic windows' custom properties both read them here, so
// that the two always carry the same values.
#pragma once

#include <string>

namespace skinslice {

class TMemIniFile;

// Each value as DeclarationValue leaves it; empty when the key is missing or its value is left out.
struct PlaylistText {
  std::string normal;       // Normal: the rows' text
  std::string normal_bg;    // NormalBG: the list's background
  std::string font;         // Font: the rows' font family
  std::string current;      // Current
  std::string selected_bg;  // SelectedBG: the selected rows' background
  friend bool operator==(const PlaylistText&, const PlaylistText&) = default;
};

// The values of section "Text" of settings.
PlaylistText ReadPlaylistText(const TMemIniFile& settings);

// The part of a settings value that may stand in a declaration: the text up to its first ";",
// trimmed of bytes 0 to 32. Empty when that still holds "{", "}", "\", "/*", "<" or ">", or
// leaves a string, a "(" or a "[" open (or closes one it did not open): such a value could end
// the declaration, the rule or an enclosing <style> element and smuggle its own content into the page.
std::string DeclarationValue(const std::string& value);

}  // namespace skinslice
