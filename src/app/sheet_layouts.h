// The four sheet layouts: which rectangle of a sheet becomes which piece file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace skinslice {

struct Piece {
  const char* suffix;  // output file is stem + suffix
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

std::span<const Piece> GenLayout();
std::span<const Piece> PleditLayout();
std::span<const Piece> VideoLayout();  // serves "video" and "mb"
std::span<const Piece> AvsLayout();

// Each loads stem + ".bmp" and writes its layout's pieces in table order; SliceGen then cuts
// the two letter rows and writes the letter stylesheet.
void SliceGen(const std::string& stem);
void SlicePledit(const std::string& stem);
void SliceVideo(const std::string& stem);
void SliceAvs(const std::string& stem);

}  // namespace skinslice
