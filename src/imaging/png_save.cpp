// Saving bitmaps as PNG files with the settings that give the smallest output.
#include "imaging/bitmap_ops.h"
#include "png/png_object.h"

namespace skinslice {

void SaveBitmapAsPng(const TBitmap& bitmap, const std::string& file_name) {
  TPNGObject png;
  png.CopyIn(bitmap);
  SavePngSmallest(png, file_name);
}

void SavePngSmallest(TPNGObject& png, const std::string& file_name) {
  png.SetDeflateLevel(9);
  png.SetRowFilterSet(kAllRowFilters);
  png.WriteToFile(file_name);
}

}  // namespace skinslice
