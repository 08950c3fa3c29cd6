// The files of the gallery's pages (browser/gallery/, browser/preview/ and browser/module/ in the source tree),
// built into the program, so that skinslice-batch --gallery works wherever it is copied.
#pragma once

#include <span>
#include <string_view>

namespace skinslice::batch {

struct EmbeddedFile {
  std::string_view name;   // "gallery/index.html", "preview/preview.js", ...
  std::string_view bytes;  // the file as it is in the source tree
};

// Every embedded file; defined in a source file the build generates (cmake/embed_files.cmake).
std::span<const EmbeddedFile> EmbeddedFiles();

// The bytes of the embedded file name; std::logic_error when the build left it out.
std::string_view PageFile(std::string_view name);

}  // namespace skinslice::batch
