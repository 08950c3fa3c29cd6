/*
 * Finds an embedded file by a linear scan for its exact name, and throws rather than return empty
 * bytes.
 */
#include "batch/page_files.h"

#include <stdexcept>
#include <string>

namespace skinslice::batch {

std::string_view PageFile(std::string_view name) {
  for (const EmbeddedFile& file : EmbeddedFiles()) {
    if (file.name == name) return file.bytes;
  }
  throw std::logic_error("no page file \"" + std::string(name) + "\" was built into the program");
}

}  // namespace skinslice::batch
