// skinslice: turns the unpacked skin in the working directory into web assets in web/.
// Arguments are ignored.
#include "app/conversion_run.h"

int main() { return skinslice::RunConversion(); }
