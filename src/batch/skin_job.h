// Converting one skin of the batch into its own folder of OUTDIR.
#pragma once

#include <string>

#include "batch/skin_inputs.h"
#include "batch/skin_record.h"

namespace skinslice::batch {

// Reads the skin (an archive's chosen entries, or a folder), then, unless it holds none of the
// input names, makes OUTDIR/<name>/web/ and converts into it exactly as the single run does;
// then, with classic, makes OUTDIR/<name>/classic/ and writes the classic windows there with
// skin.json. A classic input that cannot be read is a warning; a file that cannot be written
// fails the skin. Never raises: every failure ends in the record. outdir is an open folder;
// outdir_path is what messages show for it.
SkinRecord ConvertSkinInput(const SkinInput& input, int outdir, const std::string& outdir_path, bool classic = true);

}  // namespace skinslice::batch
