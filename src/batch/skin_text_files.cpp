/*
 * Picks out the files of a skin that are texts for people, by name alone, and collects their
 * decoded contents within limits on number and size.
 */
#include "batch/skin_text_files.h"

#include <algorithm>
#include <utility>

#include "batch/entry_rule.h"
#include "batch/text_decoding.h"
#include "platform/ascii_case.h"

namespace skinslice::batch {

bool IsSkinTextName(std::string_view base_name) {
  // Tested before the endings below, so an input name that ends in .txt is not taken for a text.
  if (std::any_of(kSkinInputNames.begin(), kSkinInputNames.end(),
                  [&](std::string_view input) { return EqualIgnoringAsciiCase(base_name, input); })) {
    return false;
  }
  const std::string lower = AsciiLowerCase(base_name);
  // .doc is left out, also readme.doc: old word processors' files are binary.
  if (lower.ends_with(".doc")) return false;
  if (lower.starts_with("readme")) return true;
  for (const std::string_view extension : {".txt", ".nfo", ".diz", ".1st", ".me"}) {
    // Something must stand before the ending: "a.txt" counts, a file named just ".txt" does not.
    if (lower.size() > extension.size() && lower.ends_with(extension)) return true;
  }
  return false;
}

bool SkinTextList::WantsMore() const { return texts_.size() < kMaxSkinTexts && total_bytes_ < kMaxSkinTextBytes; }

void SkinTextList::Add(std::string file, std::span<const uint8_t> bytes, bool truncated) {
  if (!WantsMore()) return;
  SkinText text{std::move(file), DecodeSkinText(bytes, truncated), truncated};
  // WantsMore() held above, so total_bytes_ is below the limit and the subtraction cannot wrap
  // around.
  const size_t bound = std::min(kMaxTextBytes, kMaxSkinTextBytes - total_bytes_);
  if (text.text.size() > bound) {
    text.text.resize(CutAtCharacter(text.text, bound));
    text.cut = true;
  }
  // Counts decoded bytes after the cut, not the bytes passed in.
  total_bytes_ += text.text.size();
  texts_.push_back(std::move(text));
}

}  // namespace skinslice::batch
