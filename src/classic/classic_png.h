// Every PNG file of classic/ goes out through here.
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace skinslice {
class OutputFolder;
}

namespace skinslice::classic {

// Writes bitmap (its red, green and blue; the fourth byte is not part of a pixel) as the PNG file
// name in folder. Errors as the PNG writer raises them.
void SaveClassicPng(const TBitmap& bitmap, const OutputFolder& folder, const std::string& name);

}  // namespace skinslice::classic
