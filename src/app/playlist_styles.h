// The playlist text stylesheet, web/pledit.css, from section "Text" of pledit.txt.
#pragma once

#include <string>

#include "text/playlist_text.h"  // DeclarationValue, shared with the classic windows

namespace skinslice {

class Conversion;
class TMemIniFile;

// Reads pledit.txt (when present) and writes pledit.css.
void WritePlaylistStyles(Conversion& run);

// The stylesheet text for the given settings.
std::string PlaylistStylesText(const TMemIniFile& settings);

}  // namespace skinslice
