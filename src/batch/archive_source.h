// A skin in a zip archive (.wsz, .zip): the entries that stand for the input names (the six of
// the generic sheets and the classic windows' files), and the start of its maker's texts, read
// into memory. Nothing is ever extracted to disk.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "batch/entry_rule.h"
#include "batch/skin_texts.h"
#include "platform/skin_source.h"

struct archive;

namespace skinslice::batch {

// No input can be bigger than this uncompressed: a sheet of the largest size the reader accepts
// (2^24 pixels of 4 bytes) with room for its headers and colour table; the .txt files are text.
inline constexpr uint64_t kMaxSheetEntryBytes = (uint64_t{64} << 20) + (uint64_t{64} << 10);
inline constexpr uint64_t kMaxSettingsEntryBytes = uint64_t{16} << 20;

class ArchiveSource final : public SkinSource {
public:
  // Reads the archive file at path. Raises EArchiveError when it is not a zip archive, is broken
  // or truncated, or a chosen entry cannot be read within its bound; for an entry of the classic
  // windows' names, reading it (ReadInputFile) raises that error instead. Without classic, the
  // entries of the classic windows' names still make the archive a skin but are neither read
  // nor found. With texts, the maker's texts (IsSkinTextName) in the folders the chosen entries
  // lie in are read too, in archive order, each at most kMaxTextFileBytes of it; a text entry
  // that cannot be read is left out.
  static ArchiveSource FromFile(const std::string& path, bool classic = true, bool texts = true);

  // The same for archive bytes in memory; display_name stands for the archive in messages.
  static ArchiveSource FromMemory(std::span<const uint8_t> bytes, const std::string& display_name, bool classic = true,
                                  bool texts = true);

  // True when at least one entry stands for one of the input names.
  bool HoldsAnyInput() const;

  // The whole name of the entry chosen for name, which is also its real name here.
  std::optional<std::string> FindInputFile(const std::string& name) const override;
  std::vector<uint8_t> ReadInputFile(const std::string& real_name) const override;

  // The maker's texts, decoded and bounded.
  const std::vector<SkinText>& Texts() const { return texts_; }

private:
  struct Chosen {
    std::string entry_name;
    std::vector<uint8_t> bytes;
    std::optional<std::string> error;  // why the entry could not be read
  };
  using OpenArchive = std::function<std::unique_ptr<archive, int (*)(archive*)>()>;

  static ArchiveSource Read(const OpenArchive& open, const std::string& display_name, bool classic, bool texts);

  std::array<std::optional<Chosen>, kSkinInputNames.size()> chosen_;
  std::vector<SkinText> texts_;
  bool holds_unread_input_ = false;  // a classic name's entry, left unread
};

}  // namespace skinslice::batch
