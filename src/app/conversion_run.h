// The whole run: make web/, cut every sheet that is present, write the playlist stylesheet.
#pragma once

namespace skinslice {

// Runs the conversion in the working directory. Returns the exit status: 0 after a complete
// run, 1 after the first error, whose report has then gone to standard error.
int RunConversion();

}  // namespace skinslice
