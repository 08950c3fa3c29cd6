/*
 * Reads a skin folder's input files, and its texts when asked, into memory once, so that later
 * lookups, reads and the digest all work on the same bytes even if the folder changes meanwhile. A
 * file that cannot be read stays in the list with its exception, which comes out only when that
 * file is asked for.
 */
#include "batch/folder_snapshot.h"

#include <algorithm>
#include <cerrno>

#include "batch/entry_rule.h"
#include "batch/skin_text_files.h"
#include "platform/exceptions.h"
#include "platform/system_errors.h"

namespace skinslice::batch {

FolderSnapshot FolderSnapshot::Read(const FolderSource& folder, bool texts) {
  std::vector<std::string> names(kSkinInputNames.begin(), kSkinInputNames.end());
  // The digest takes the files in this order, so sorting keeps it independent of the order in
  // which the input names are declared.
  std::sort(names.begin(), names.end());
  FolderSnapshot snapshot;
  for (const std::string& name : names) {
    std::optional<std::string> real_name = folder.FindInputFile(name);
    if (!real_name) continue;
    File file{name, *real_name, {}, nullptr};
    try {
      file.bytes = folder.ReadInputFile(*real_name);
    } catch (const Exception&) {
      file.error = std::current_exception();
    }
    snapshot.files_.push_back(std::move(file));
  }
  if (texts) {
    SkinTextList text_list;
    for (const std::string& name : folder.RegularFileNames()) {
      if (!text_list.WantsMore()) break;
      if (!IsSkinTextName(name)) continue;
      bool longer = false;
      if (const auto bytes = folder.ReadFileStart(name, kMaxTextFileBytes, longer)) text_list.Add(name, *bytes, longer);
    }
    snapshot.texts_ = text_list.Take();
  }
  return snapshot;
}

std::optional<std::string> FolderSnapshot::FindInputFile(const std::string& name) const {
  for (const File& file : files_) {
    if (file.input_name == name) return file.real_name;
  }
  return std::nullopt;
}

std::vector<uint8_t> FolderSnapshot::ReadInputFile(const std::string& real_name) const {
  for (const File& file : files_) {
    if (file.real_name != real_name) continue;
    if (file.error) std::rethrow_exception(file.error);
    return file.bytes;
  }
  RaiseOpenError(real_name, ENOENT);
}

// Without the bytes of every file found there is no identity to give, so a single failed read
// means no digest.
std::optional<Digests> FolderSnapshot::Digest(const std::optional<Digests>& recorded) const {
  for (const File& file : files_) {
    if (file.error) return std::nullopt;
  }
  const auto feed = [this](DigestBuilder& builder) {
    for (const File& file : files_) {
      // The part made from the name and size goes in ahead of each file's bytes, so a renamed file
      // also changes what is digested.
      builder.Update(FolderDigestPart(file.real_name, file.bytes.size()));
      builder.Update(file.bytes);
    }
    return true;
  };
  return DigestsOf(feed, recorded);
}

}  // namespace skinslice::batch
