/*
 * Cuts a skin's texts into short pieces and turns the words of those pieces into an inverted
 * index, written as script lines spread over hash buckets. A piece's position in the result of
 * SearchPieces is the number that the postings store, so SearchTextLine and SearchChunk::Add must
 * be given the same vector for a skin. Add gathers postings in increasing line order;
 * TakeBucketLines writes them as steps between lines, then empties the chunk for the next one.
 */
#include "batch/gallery_search.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "batch/text_fold.h"
#include "batch/web_text.h"

namespace skinslice::batch {
namespace {

constexpr std::string_view kCutMark = "…";

std::string_view Trimmed(std::string_view line) {
  constexpr std::string_view kBlank = " \t\r\f\v";
  const size_t first = line.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlank) - first + 1);
}

// The byte where a piece of line, at most max bytes, ends: at the last space within it when
// that keeps at least half, else at a code point's start.
size_t PieceEnd(std::string_view line, size_t max) {
  if (line.size() <= max) return line.size();
  // The space may stand at max itself: with max 100, a space at byte 100 gives a full piece of 100
  // bytes, while one before byte 50 is ignored and the word is cut.
  const size_t space = line.rfind(' ', max);
  if (space != std::string_view::npos && space >= max / 2) return space;
  // Valid UTF-8 needs at most three steps back, so end stays above 0; an empty piece would keep
  // LinePieces looping for ever.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return end;
}

// A trimmed line cut into pieces, each end cut from its neighbour marked.
std::vector<std::string> LinePieces(std::string_view line) {
  std::vector<std::string> pieces;
  bool cut_before = false;
  while (!line.empty()) {
    const size_t end = PieceEnd(line, kSearchPieceBytes);
    // The marks are added after the cut, so a piece marked at both ends can exceed the limit by
    // two marks.
    std::string piece = std::string(cut_before ? kCutMark : "") + std::string(Trimmed(line.substr(0, end)));
    line = Trimmed(line.substr(end));
    if (!line.empty()) piece += kCutMark;
    pieces.push_back(std::move(piece));
    cut_before = true;
  }
  return pieces;
}

}  // namespace

std::string SearchBucketName(size_t bucket) {
  char name[16];
  // The modulo keeps the number to three hex digits, so the name and its terminator take 14 of the
  // 16 bytes.
  std::snprintf(name, sizeof name, "search-%03zx.js", bucket % kSearchBuckets);
  return name;
}

std::string SearchTextName(size_t block) { return "search-text-" + std::to_string(block) + ".js"; }

size_t SearchBucketOf(std::string_view folded_word) {
  size_t end = 0;
  // Stops at the first byte of the fifth code point: "maker" and "makes" both hash "make".
  for (size_t points = 0; end < folded_word.size(); ++end) {
    if ((static_cast<unsigned char>(folded_word[end]) & 0xC0) != 0x80 && points++ == kSearchKeyCodePoints) break;
  }
  uint32_t hash = 2166136261u;
  for (const char c : folded_word.substr(0, end)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash % kSearchBuckets;
}

std::vector<std::string> SearchPieces(const std::vector<SkinText>& texts) {
  std::vector<std::string> pieces;
  std::set<std::string> seen;
  for (const SkinText& text : texts) {
    const std::string valid = ValidUtf8(text.text);
    std::string_view rest(valid);
    while (!rest.empty()) {
      const size_t end = std::min(rest.find('\n'), rest.size());
      for (std::string& piece : LinePieces(Trimmed(rest.substr(0, end)))) {
        // Lines without a word are dropped before seen records them; a line repeated in another
        // text of the skin keeps its first place.
        if (!FoldedWords(piece).empty() && seen.insert(piece).second) pieces.push_back(std::move(piece));
      }
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  return pieces;
}

std::string SearchTextLine(size_t line, const std::vector<std::string>& pieces) {
  return "L(" + std::to_string(line) + "," + ScriptJson(nlohmann::ordered_json(pieces)) + ");";
}

void SearchChunk::Add(size_t line, const std::vector<std::string>& pieces) {
  for (size_t piece = 0; piece < pieces.size(); ++piece) {
    for (std::string& word : FoldedWords(pieces[piece])) {
      if (CodePoints(word) > kSearchWordMax) continue;
      std::vector<uint32_t>& postings = words_[std::move(word)];
      // The first piece a word is in, once a skin.
      if (!postings.empty() && postings[postings.size() - 2] == line) continue;
      postings.push_back(static_cast<uint32_t>(line));
      postings.push_back(static_cast<uint32_t>(piece));
    }
  }
}

std::vector<std::pair<size_t, std::string>> SearchChunk::TakeBucketLines(size_t chunk) {
  // The views and pointers lead into words_, which must stay unchanged until the lines are built.
  std::map<size_t, std::map<std::string_view, const std::vector<uint32_t>*>> buckets;
  for (const auto& [word, postings] : words_) buckets[SearchBucketOf(word)][word] = &postings;
  std::vector<std::pair<size_t, std::string>> lines;
  for (const auto& [bucket, words] : buckets) {
    std::string names;
    std::string postings = "[";
    for (const auto& [word, list] : words) {
      if (!names.empty()) names += ' ';
      names += word;
      if (postings.size() > 1) postings += ',';
      postings += std::to_string(list->size() / 2);
      uint32_t previous = 0;
      for (size_t i = 0; i < list->size(); i += 2) {
        postings += ',';
        // Unsigned steps need ascending lines: the pairs 1000, 2 and 1003, 0 are written as
        // 2,1000,2,3,0, the leading 2 being the count.
        postings += std::to_string((*list)[i] - previous);
        postings += ',';
        postings += std::to_string((*list)[i + 1]);
        previous = (*list)[i];
      }
    }
    lines.emplace_back(bucket, "W(" + std::to_string(bucket) + "," + std::to_string(chunk) + "," + ScriptJson(names) + "," +
                                   postings + "]);\n");
  }
  words_.clear();
  return lines;
}

}  // namespace skinslice::batch
