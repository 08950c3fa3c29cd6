/*
 * Joins output names to the folder and answers presence from the platform's input lookup.
 */
#include "app/output_files.h"

#include "platform/input_files.h"

namespace skinslice {

std::string OutputPath(const std::string& name) { return std::string(kOutputDirectory) + "/" + name; }

bool FileIsPresent(const std::string& name) { return FindInputFile(name).has_value(); }

}  // namespace skinslice
