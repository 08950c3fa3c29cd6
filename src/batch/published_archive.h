// The input archive beside its converted skin (skinslice-batch --gallery), so that a published
// gallery offers each skin for download from its own folder.
#pragma once

#include <optional>
#include <string>

namespace skinslice::batch {

// The name the archive at source takes in its skin's folder: its file name (the last part of
// the path; never a folder of the converting machine). Nothing when that name is one the folder
// uses itself (web, classic, index.html, skin.json, in any letter case, which a file system that
// ignores case would mix up), or when source is not a regular file: the skin then gets no
// archive rather than losing one of its own files.
std::optional<std::string> PublishedArchiveName(const std::string& source);

// Puts the file at source (a path) into the open folder as name: a hard link when both lie on one
// file system, a copy when the link is refused for any reason (another file system, links not
// supported, a limit reached). display_path names the folder in messages. A copy that fails
// raises EOutputFolderError naming the file written.
void PlaceArchive(const std::string& source, int folder, const std::string& name, const std::string& display_path);

}  // namespace skinslice::batch
