#include "classic/classic_inputs.h"

namespace skinslice::classic {

static_assert(kClassicInputNames.front() == "main.bmp" && kClassicInputNames.back() == "pwssize.cur");
// The sheets cut from are the classic sheets in their order, then the playlist's.
static_assert([] {
  for (size_t i = 0; i < kClassicSheetNames.size(); ++i) {
    if (kClassicSheetFiles[i] != kClassicSheetNames[i]) return false;
  }
  return kClassicSheetFiles.size() == kClassicSheetNames.size() + 1 && kClassicSheetFiles.back() == kPlaylistSheetName;
}());
static_assert(SheetStem("nums_ex.bmp") == "nums_ex");

}  // namespace skinslice::classic
