#include "classic/classic_inputs.h"

namespace skinslice::classic {

static_assert(kClassicInputNames.front() == "main.bmp" && kClassicInputNames.back() == "pwssize.cur");
static_assert(SheetStem("nums_ex.bmp") == "nums_ex");

}  // namespace skinslice::classic
