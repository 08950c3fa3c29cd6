// Errors of the batch converter's own steps; the conversion's errors are the core's classes.
#pragma once

#include "platform/exceptions.h"

namespace skinslice::batch {

// An archive, or an entry chosen from it, cannot be read: broken, truncated, encrypted, an
// unsupported compression method, or an entry bigger than any input can be.
SKINSLICE_ERROR_CLASS(EArchiveError);

// A skin's output folder cannot be made or opened (a link or a file in its place, no room).
SKINSLICE_ERROR_CLASS(EOutputFolderError);

}  // namespace skinslice::batch
