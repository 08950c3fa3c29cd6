// The sample skin's classic main window and equalizer: fourteen sprite sheets, genex.bmp,
// viscolor.txt and region.txt.
#pragma once

#include <filesystem>

namespace sample {

// Writes the classic files into folder. Every sprite is drawn in colours of its own, with a
// mark at each corner, so a sprite cut or placed one pixel off shows; the space between sprites
// is the magenta checker that no sprite uses.
void WriteClassicFiles(const std::filesystem::path& folder);

}  // namespace sample
