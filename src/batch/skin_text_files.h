// Which files of a skin are its maker's texts (readme files and the like), and the bounds that
// keep them small: a skin's texts go into its skin.json and its page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/skin_texts.h"

namespace skinslice::batch {

// Bytes of UTF-8 a text keeps; a longer one is cut at a character boundary.
inline constexpr size_t kMaxTextBytes = size_t{64} << 10;
// Bytes of UTF-8 a skin's texts keep together: the text that reaches it is cut there, later ones
// are left out.
inline constexpr size_t kMaxSkinTextBytes = size_t{256} << 10;
// Texts a skin keeps; later ones are left out.
inline constexpr size_t kMaxSkinTexts = 32;
// Bytes of a text file ever read: enough for kMaxTextBytes of text from any encoding once line
// ends and control characters are dropped; a longer file is read this far and its text is cut.
inline constexpr size_t kMaxTextFileBytes = size_t{256} << 10;

// A file that is a text for people, by its base name ignoring ASCII case: readme* (any extension
// or none), *.txt, *.nfo, *.diz (file_id.diz), *.1st, *.me; never *.doc (binary in old word
// processors) nor a file the player reads (kSkinInputNames: pledit.txt, viscolor.txt, region.txt...).
bool IsSkinTextName(std::string_view base_name);

// The texts of one skin as they are read, in order, within the bounds.
class SkinTextList {
public:
  // True while another text would still be kept.
  bool WantsMore() const;

  // Adds the text of file: bytes are its first bytes (at most kMaxTextFileBytes), truncated when
  // the file holds more.
  void Add(std::string file, std::span<const uint8_t> bytes, bool truncated);

  const std::vector<SkinText>& Texts() const { return texts_; }
  std::vector<SkinText> Take() { return std::move(texts_); }

private:
  std::vector<SkinText> texts_;
  size_t total_bytes_ = 0;
};

}  // namespace skinslice::batch
