// The four sheet layouts: which rectangle of a sheet becomes which piece file.
#pragma once

#include <string>

namespace skinslice {

class Conversion;

// Each loads the sheet found as sheet_file (the entry that stands for stem + ".bmp") and writes
// its layout's pieces, named stem + suffix, in table order; SliceGen then cuts the two letter
// rows and writes the letter stylesheet.
void SliceGen(Conversion& run, const std::string& stem, const std::string& sheet_file);
void SlicePledit(Conversion& run, const std::string& stem, const std::string& sheet_file);
void SliceVideo(Conversion& run, const std::string& stem, const std::string& sheet_file);  // "video" and "mb"
void SliceAvs(Conversion& run, const std::string& stem, const std::string& sheet_file);

}  // namespace skinslice
