// The playlist text stylesheet, web/pledit.css, from section "Text" of pledit.txt.
#pragma once

#include <string>

namespace skinslice {

class TMemIniFile;

// Reads pledit.txt (when present) and writes web/pledit.css.
void WritePlaylistStyles();

// The stylesheet text for the given settings.
std::string PlaylistStylesText(const TMemIniFile& settings);

// The part of a settings value that may stand in a declaration: the text up to its first ";",
// trimmed; empty when that still holds "{", "}", "\" or "/*", which could end the declaration
// or the rule and smuggle other rules into the page.
std::string DeclarationValue(const std::string& value);

}  // namespace skinslice
