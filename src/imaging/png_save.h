// Saving bitmaps as PNG files with the settings that give the smallest output.
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace skinslice {

class OutputFolder;
class TPNGObject;

// Writes bitmap as an 8-bit RGB PNG file with the smallest-output settings. The name is relative
// to the working directory, or a plain name in folder.
void SaveBitmapAsPng(const TBitmap& bitmap, const std::string& file_name);
void SaveBitmapAsPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& file_name);

// Deflate level 9, all five row filters, then writes png to the file.
void SavePngSmallest(TPNGObject& png, const std::string& file_name);
void SavePngSmallest(TPNGObject& png, const OutputFolder& folder, const std::string& file_name);

}  // namespace skinslice
