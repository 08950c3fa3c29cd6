/*
 * Captures a bitmap in a PNG object and writes it out; the overloads without a folder pass the
 * working directory, so every route ends in the same three calls.
 */
#include "imaging/png_save.h"

#include "platform/output_folder.h"
#include "png/png_object.h"

namespace skinslice {

void SaveBitmapAsPng(const TBitmap& bitmap, const std::string& file_name) {
  SaveBitmapAsPng(bitmap, OutputFolder::WorkingDirectory(), file_name);
}

void SaveBitmapAsPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& file_name) {
  TPNGObject png;
  png.CopyIn(bitmap);
  SavePngSmallest(png, folder, file_name);
}

void SavePngSmallest(TPNGObject& png, const std::string& file_name) {
  SavePngSmallest(png, OutputFolder::WorkingDirectory(), file_name);
}

void SavePngSmallest(TPNGObject& png, const OutputFolder& folder, const std::string& file_name) {
  // Set on the caller's own object, replacing the level it had.
  png.SetDeflateLevel(9);
  png.SetRowFilterSet(kAllRowFilters);
  png.WriteToFile(folder, file_name);
}

}  // namespace skinslice
