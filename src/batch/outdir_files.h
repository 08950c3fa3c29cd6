// Writing below OUTDIR: folders made and opened without following a link, files written whole.
// Nothing the batch writes may land outside OUTDIR, whatever an earlier run or a planted link
// left there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace skinslice::batch {

// Writes every byte, retrying short writes; 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes);

// Makes the folder name in parent unless it exists, and opens it, refusing a link or a file in
// its place; the descriptor, or -1 with errno.
int MakeFolderAt(int parent, const char* name);

// Removes name in dir and, for a folder, everything below it, never following a link (a link is
// removed, not its target); 0, or the errno of the first failure.
int RemoveTree(int dir, const char* name);

// Moves the complete folder from_name in from_dir to to_name in to_dir, in place of the folder
// standing there, if any, which ends up at from_name in from_dir. The exchange is atomic where
// the file system allows it; elsewhere the old folder is moved away first, so that at no time
// does to_name hold anything but one of the two. 0, or the errno of the failure.
int SwapInFolder(int from_dir, const char* from_name, int to_dir, const char* to_name, bool replace);

// Reads the regular file name in dir, never through a link, up to max_bytes; nothing when it is
// absent, not a regular file, bigger, or unreadable.
std::optional<std::string> ReadSmallFile(int dir, const char* name, size_t max_bytes);

// Why a folder could not be made or opened: a link or a file in its place said plainly, rather
// than "Too many levels of symbolic links" or "Not a directory".
std::string FolderErrorText(int err);

}  // namespace skinslice::batch
