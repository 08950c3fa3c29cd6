/*
 * Folds UTF-8 text so that words match whatever their capitals or marks. Code points are decoded
 * one by one, folded by arithmetic or by binary search in the generated tables, and encoded again.
 * Words are cut from the folded output, not from the input, so a mark that folds to nothing cannot
 * split a word.
 */
#include "batch/text_fold.h"

#include <algorithm>

#include "batch/text_decoding.h"
#include "batch/text_fold_table.h"

namespace skinslice::batch {
namespace {

// Hangul syllables decompose by rule into two or three letters.
constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulLast = 0xD7A3;
constexpr char32_t kLeadingBase = 0x1100;
constexpr char32_t kVowelBase = 0x1161;
// One below the first trailing letter, since a trailing index of 0 means the syllable has none.
constexpr char32_t kTrailingBase = 0x11A7;
constexpr char32_t kVowels = 21;
constexpr char32_t kTrailings = 28;

// Needs sorted ranges that do not overlap: only the last one starting at or below cp can hold it,
// and at == ranges means there is none.
bool InRanges(const CodePair* ranges, size_t count, char32_t cp) {
  const CodePair* end = ranges + count;
  const CodePair* at = std::upper_bound(ranges, end, cp, [](char32_t c, const CodePair& r) { return c < r.first; });
  return at != ranges && cp <= (at - 1)->second;
}

// The code point at text[at], which must be valid UTF-8; at moves past it.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // Keeps a sequence cut off by the end of text from being read past it.
  length = std::min(length, text.size() - at);
  // The mask leaves the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 3, then (3 << 6) |
  // 0x29 is U+00E9.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(at + i) & 0x3F);
  at += length;
  return cp;
}

// Appends what cp folds to: nothing, one code point, or a Hangul syllable's letters.
void AppendFolded(std::string& out, char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') {
    out += static_cast<char>(cp - 'A' + 'a');
    return;
  }
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  if (cp >= kHangulFirst && cp <= kHangulLast) {
    // U+D55C has index 10588: 10588 / 588 is 18, the remainder 4 gives vowel 0, and 10588 % 28 is
    // 4, so U+1112 U+1161 U+11AB come out.
    const char32_t index = cp - kHangulFirst;
    AppendUtf8(out, kLeadingBase + index / (kVowels * kTrailings));
    AppendUtf8(out, kVowelBase + index % (kVowels * kTrailings) / kTrailings);
    if (index % kTrailings != 0) AppendUtf8(out, kTrailingBase + index % kTrailings);
    return;
  }
  if (InRanges(kFoldRemoved, kFoldRemovedCount, cp)) return;
  const CodePair* end = kFoldMapped + kFoldMappedCount;
  const CodePair* at = std::lower_bound(kFoldMapped, end, cp, [](const CodePair& p, char32_t c) { return p.first < c; });
  AppendUtf8(out, at != end && at->first == cp ? at->second : cp);
}

bool IsWordCodePoint(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
  return InRanges(kWordRanges, kWordRangesCount, cp);
}

}  // namespace

std::string FoldedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) AppendFolded(out, NextCodePoint(text, at));
  return out;
}

std::vector<std::string> FoldedWords(std::string_view text) {
  const std::string folded = FoldedText(text);
  std::vector<std::string> words;
  size_t start = std::string::npos;
  for (size_t at = 0; at < folded.size();) {
    // NextCodePoint moves at onward, so here is kept as the end of a word that stops before this
    // code point.
    const size_t here = at;
    const bool word = IsWordCodePoint(NextCodePoint(folded, at));
    if (word && start == std::string::npos) start = here;
    if (!word && start != std::string::npos) {
      words.push_back(folded.substr(start, here - start));
      start = std::string::npos;
    }
  }
  // A word that runs to the end of the text meets no separator to close it.
  if (start != std::string::npos) words.push_back(folded.substr(start));
  return words;
}

size_t CodePoints(std::string_view text) {
  // Counts the bytes that are not continuation bytes, one for each character.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace skinslice::batch
