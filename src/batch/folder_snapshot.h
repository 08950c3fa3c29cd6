// A skin folder read once, whole: every input file it holds is read up front, so that the
// skin's digest covers exactly the bytes its conversion then reads, even if the folder changes
// meanwhile.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "batch/input_digest.h"
#include "batch/skin_texts.h"
#include "platform/folder_source.h"
#include "platform/skin_source.h"

namespace skinslice::batch {

class FolderSnapshot final : public SkinSource {
public:
  // Finds and reads every input name (the six and the classic ones) in folder. A file that
  // cannot be read keeps its error, which ReadInputFile raises, as reading it from the folder
  // would, when the conversion asks for it. With texts, the maker's texts (IsSkinTextName) at the
  // folder's top are read too, in byte order of their names, each at most kMaxTextFileBytes of
  // it; one that cannot be read is left out. They are not part of the digests.
  static FolderSnapshot Read(const FolderSource& folder, bool texts = true);

  std::optional<std::string> FindInputFile(const std::string& name) const override;
  std::vector<uint8_t> ReadInputFile(const std::string& real_name) const override;

  // The digests of the files read, laid out as FolderDigestPart says; nothing when a file
  // could not be read. Recorded digests (an earlier run's) are taken as DigestBuilder takes them.
  std::optional<Digests> Digest(const std::optional<Digests>& recorded = std::nullopt) const;

  // The maker's texts, decoded and bounded.
  const std::vector<SkinText>& Texts() const { return texts_; }

private:
  struct File {
    std::string input_name;
    std::string real_name;
    std::vector<uint8_t> bytes;
    std::exception_ptr error;  // why it could not be read
  };
  std::vector<File> files_;  // in byte order of the input names
  std::vector<SkinText> texts_;
};

}  // namespace skinslice::batch
