// The texts a skin's maker wrote into it (readme files and the like): kept as data for the skin's
// page and the gallery's search, never as markup.
#pragma once

#include <string>

namespace skinslice::batch {

struct SkinText {
  std::string file;  // the name as stored in the archive or folder
  std::string text;  // UTF-8, lines ending in LF
  bool cut = false;  // the text was longer than its bound and ends early
};

}  // namespace skinslice::batch
