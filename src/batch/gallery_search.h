// The gallery's search by the words of the skins' texts (readme files and the like). A hundred
// thousand skins carry some 280 MB of texts, which no page can hold, and the batch writes the
// gallery as skins finish, keeping no record: so the words are written as an inverted index in
// pieces that a page reads only when a search asks, all in assets/ as scripts (a page opened from
// disk may not fetch() a file):
//
//   search-text-B.js  "L(LINE,[PIECE,...]);" a skin with texts, for the skins at report lines
//                     B*25 to B*25+24, written as each skin is added: its pieces, the trimmed
//                     lines of its texts that hold a word, a long line cut into pieces of at most
//                     kSearchPieceBytes at spaces (a cut end marked with "…"), each once.
//   search-XXX.js     XXX in 000..3ff: "W(BUCKET,CHUNK,"WORD WORD ...",[N,LINE,PIECE,DLINE,PIECE,...,
//                     N,...]);" per chunk of the gallery's data, appended when the chunk closes
//                     (before the next chunk is linked, so every chunk a page has seen linked has its
//                     words written), for the words whose key hashes to BUCKET (the number XXX), in
//                     byte order, separated by spaces; then, for each word in turn, the number N of
//                     the chunk's skins that have it and their postings: the report line (the first
//                     one whole, then the steps from the one before) and the piece of its first
//                     occurrence. A string and one array of numbers, not an object of words: a
//                     script engine runs an object literal of a thousand keys several times slower.
//
// A word is folded (text_fold.h) and at most kSearchWordMax code points long; its key is its
// first kSearchKeyCodePoints code points (the whole word when shorter): all the words a typed
// prefix of that length or more can reach are in one bucket, and a shorter word typed finds only
// itself. Four code points and 1,024 buckets: with three, a common prefix ("mak", "htt") and its
// collisions made a bucket of megabytes that a keystroke had to read; more buckets would only add
// files (a hundred thousand skins already have 4,000 blocks of texts). Memory: one chunk's words and
// postings (bounded by the chunk's skins and the bound on each skin's texts). Duplicates (same
// bytes as an earlier skin, so the same texts) are not indexed: their card is the first one's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/skin_texts.h"

namespace skinslice::batch {

inline constexpr size_t kSearchBuckets = 1024;
// Skins a block of texts holds: a card found reads its block, some 70 KB at real texts' sizes.
inline constexpr size_t kSearchTextBlockSkins = 25;
inline constexpr size_t kSearchPieceBytes = 100;
inline constexpr size_t kSearchWordMax = 40;
inline constexpr size_t kSearchKeyCodePoints = 4;

std::string SearchBucketName(size_t bucket);  // "search-00a.js"
std::string SearchTextName(size_t block);     // "search-text-7.js"

// The bucket of a folded word: FNV-1a (32 bits) of its key's UTF-8 bytes, modulo kSearchBuckets.
size_t SearchBucketOf(std::string_view folded_word);

// The pieces of texts, in order, each once; only those that hold a word.
std::vector<std::string> SearchPieces(const std::vector<SkinText>& texts);

// "L(line,[...]);" without its line end.
std::string SearchTextLine(size_t line, const std::vector<std::string>& pieces);

// The words of one chunk, collected as its skins are added, in report order.
class SearchChunk {
public:
  void Add(size_t line, const std::vector<std::string>& pieces);
  bool Empty() const { return words_.empty(); }
  // The lines "W(bucket,chunk,"...",[...]);\n" of the words collected, by bucket in increasing order,
  // words in byte order; then forgets them.
  std::vector<std::pair<size_t, std::string>> TakeBucketLines(size_t chunk);

private:
  std::unordered_map<std::string, std::vector<uint32_t>> words_;  // word -> line, piece, line, piece...
};

}  // namespace skinslice::batch
