// The playlist text stylesheet, web/pledit.css, from section "Text" of pledit.txt.
#pragma once

#include <string>

namespace skinslice {

class Conversion;
class TMemIniFile;

// Reads pledit.txt (when present) and writes pledit.css.
void WritePlaylistStyles(Conversion& run);

// The stylesheet text for the given settings.
std::string PlaylistStylesText(const TMemIniFile& settings);

// The part of a settings value that may stand in a declaration: the text up to its first ";",
// trimmed of bytes 0 to 32. Empty when that still holds "{", "}", "\", "/*", "<" or ">", or
// leaves a string, a "(" or a "[" open (or closes one it did not open): such a value could end
// the declaration, the rule or an enclosing <style> element and smuggle its own content into the page.
std::string DeclarationValue(const std::string& value);

}  // namespace skinslice
