#include "classic/classic_png.h"

#include "imaging/png_save.h"

namespace skinslice::classic {

void SaveClassicPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name) {
  SaveBitmapAsPng(bitmap, folder, name);
}

}  // namespace skinslice::classic
