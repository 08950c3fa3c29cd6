// Writing below OUTDIR: folders made and opened without following a link, files written whole.
// Nothing the batch writes may land outside OUTDIR, whatever an earlier run or a planted link
// left there.
#pragma once

#include <string>
#include <string_view>

namespace skinslice::batch {

// Writes every byte, retrying short writes; 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes);

// Makes the folder name in parent unless it exists, and opens it, refusing a link or a file in
// its place; the descriptor, or -1 with errno.
int MakeFolderAt(int parent, const char* name);

// Why a folder could not be made or opened: a link or a file in its place said plainly, rather
// than "Too many levels of symbolic links" or "Not a directory".
std::string FolderErrorText(int err);

}  // namespace skinslice::batch
