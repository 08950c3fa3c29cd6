// What the command line names, as a list of skins: archives, skin folders, and the archives and
// skin folders found in collection folders.
#pragma once

#include <string>
#include <vector>

namespace skinslice::batch {

enum class SkinKind { kArchive, kFolder };

struct SkinInput {
  std::string source;  // the path as given or found
  SkinKind kind;
  std::string name;    // the folder name in OUTDIR: safe, unique within the run
};

// Expands the command line's inputs, in order: a file is an archive; a folder holding any of the
// input names (kSkinInputNames) at its top, in any letter case, is a skin folder; any other folder is a
// collection, whose archives (by extension .wsz/.zip or by a zip signature) and skin folders one
// level down are taken in byte order of their names, deeper with recursive. An input that does
// not exist raises EFOpenError naming it.
std::vector<SkinInput> FindSkinInputs(const std::vector<std::string>& paths, bool recursive);

// The archive's file name without its extension, or the folder's name.
std::string SkinNameOf(const std::string& path, SkinKind kind);

// A name that is a plain, harmless file name: "_" for an empty one, "." or ".."; "_" in front of
// a leading "-"; "_" in place of control characters, "/" and "\".
std::string SafeName(const std::string& name);

// Gives later duplicates (ignoring ASCII case, so that folders stay apart on case-insensitive
// file systems too) "-2", "-3"... in input order; reserved names count as taken.
void MakeNamesUnique(std::vector<SkinInput>& inputs, const std::vector<std::string>& reserved);

}  // namespace skinslice::batch
