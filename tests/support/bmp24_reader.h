// Reads plain 24-bit BMP files (40-byte info header, no compression), the kind the sample
// skin's generator writes: an oracle for the sheet pixels that does not go through the
// program's own reader.
#pragma once

#include <filesystem>
#include <vector>

#include "support/bmp_writer.h"

namespace skinslice::test {

// Pixels as 0x00RRGGBB, row 0 on top. Throws std::runtime_error for any other kind of file.
BmpPicture ReadBmp24(const std::vector<uint8_t>& bytes);
BmpPicture ReadBmp24File(const std::filesystem::path& file);

}  // namespace skinslice::test
