// The gallery's search by the words of the skins' texts: words folded as the page folds a query
// (case, marks, decomposition, word boundaries: expected values written out from the Unicode rules,
// not from the tables), texts cut into short pieces, and the index the batch writes as it goes:
// every word of a skin's texts found in the bucket its key names, pointing at the skin and at a
// piece that holds it; every file a valid, inert script whatever bytes the texts hold; a chunk's
// words written before the next chunk is linked; duplicates not indexed; an earlier run's search
// files emptied or removed; failures naming the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/gallery.h"
#include "batch/gallery_search.h"
#include "batch/text_fold.h"
#include "batch/web_text.h"
#include "support/batch/batch_fixtures.h"
#include "support/scoped_sys_hooks.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_gallery_search_test {
namespace {

namespace fs = std::filesystem;
using batch::FoldedWords;
using batch::Outcome;
using batch::SkinRecord;
using batch::SkinText;

// ---- Folding -------------------------------------------------------------------------------------

TEST(SearchWords, FoldCaseMarksAndDecompositionAsThePageDoes) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"ascii capitals", "Dark METAL Skin v2.1", {"dark", "metal", "skin", "v2", "1"}},
      {"latin letters with marks", "\xC3\x89" "COLE na\xC3\xAFve Caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m \xC3\x87" "a", {"ecole", "naive", "cafe", "angstrom", "ca"}},
      // e + combining acute, and a letter with two marks (U+1EC7, e with circumflex and dot below).
      {"combining marks", "e\xCC\x81t\xC3\xA9 vi\xE1\xBB\x87t", {"ete", "viet"}},
      // Capital I with dot above decomposes to I and a mark.
      {"dotted capital i", "\xC4\xB0stanbul", {"istanbul"}},
      // Sharp s has no single small letter other than itself.
      {"sharp s", "Stra\xC3\x9F" "e", {"stra\xC3\x9F" "e"}},
      // Capital sigma and final sigma both as sigma; tonos dropped.
      {"greek", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82", {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"}},
      {"cyrillic", "\xD0\x9C\xD0\x98\xD0\xA0 \xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", {"\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0"}},
      // Hangul syllables as their letters: U+D55C = U+1112 U+1161 U+11AB, U+AD6D = U+1100 U+116E U+11A8.
      {"hangul", "\xED\x95\x9C\xEA\xB5\xAD", {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xAE\xE1\x86\xA8"}},
      {"cjk", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E!", {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}},
      // Punctuation, symbols, no-break space, underscore, U+2028 and NUL split words; other digits are digits.
      {"separators", std::string("a_b-c.d\xC2\xA0" "e\xE2\x80\xA8" "f") + '\0' + "g \xE2\x82\xAC" "5 \xD9\xA3\xD9\xA4", {"a", "b", "c", "d", "e", "f", "g", "5", "\xD9\xA3\xD9\xA4"}},
      {"nothing", " \t--!! \n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FoldedWords(c.text), c.words);
  }
}

// ---- Pieces ----------------------------------------------------------------------------------------

TEST(SearchPieces, TrimmedLinesEachOnceLongOnesCutAtSpacesAroundTheCut) {
  const std::string long_line = "  Made by someone who liked skins very much; this line runs on and on, far past what a card can "
                                "show under its name, and must be cut.  ";
  const std::vector<SkinText> texts = {
      {"readme.txt", "  Title Line  \n\n-----\nsame line\r\n", false},
      {"notes.txt", "same line\n" + long_line + "\n" + std::string(150, 'x') + "\n", true},
  };
  const std::vector<std::string> pieces = batch::SearchPieces(texts);
  const std::string cut = "\xE2\x80\xA6";  // …
  const std::vector<std::string> expected = {
      "Title Line", "same line",
      "Made by someone who liked skins very much; this line runs on and on, far past what a card can show" + cut,
      cut + "under its name, and must be cut.",
      std::string(100, 'x') + cut, cut + std::string(50, 'x')};
  EXPECT_EQ(pieces, expected);
}

TEST(SearchPieces, AWordOfManyBytesIsNeverCutInsideACharacter) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "\xC3\xA9";  // é, two bytes each: no space to cut at
  const std::vector<std::string> pieces = batch::SearchPieces({{"r.txt", text, false}});
  ASSERT_EQ(pieces.size(), 2u);
  std::string fifty;
  std::string ten;
  for (int i = 0; i < 50; ++i) fifty += "\xC3\xA9";
  for (int i = 0; i < 10; ++i) ten += "\xC3\xA9";
  EXPECT_EQ(pieces[0], fifty + "\xE2\x80\xA6");
  EXPECT_EQ(pieces[1], "\xE2\x80\xA6" + ten);
}

// ---- Buckets ---------------------------------------------------------------------------------------

TEST(SearchBuckets, AWordsBucketIsTheHashOfItsFirstFourCodePoints) {
  // FNV-1a of the key's bytes, modulo 1024, worked out apart: "skin" 440, "ski" 518, "ok" 943,
  // "日本語日" 459, "日本語" 231. A word shorter than the key is its own key.
  EXPECT_EQ(batch::SearchBucketOf("skin"), 440u);
  EXPECT_EQ(batch::SearchBucketOf("skinned"), 440u);
  EXPECT_EQ(batch::SearchBucketOf("ski"), 518u);
  EXPECT_EQ(batch::SearchBucketOf("ok"), 943u);
  EXPECT_EQ(batch::SearchBucketOf("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC"), 459u);
  EXPECT_EQ(batch::SearchBucketOf("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), 231u);
  EXPECT_EQ(batch::SearchBucketName(6), "search-006.js");
  EXPECT_EQ(batch::SearchBucketName(459), "search-1cb.js");
  EXPECT_EQ(batch::SearchBucketName(1023), "search-3ff.js");
}

// ---- The index in files ----------------------------------------------------------------------------

// What a page reads of the search files: each line F(a,b,...); as the JSON array [a,b,...].
std::vector<nlohmann::json> Calls(const std::string& text, const std::string& function) {
  std::vector<nlohmann::json> calls;
  for (size_t at = 0, end = text.find('\n'); end != std::string::npos; at = end + 1, end = text.find('\n', at)) {
    const std::string line = text.substr(at, end - at);
    EXPECT_TRUE(line.starts_with(function + "(") && line.ends_with(");")) << line;
    calls.push_back(nlohmann::json::parse("[" + line.substr(function.size() + 1, line.size() - function.size() - 3) + "]"));
  }
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "whole lines only";
  return calls;
}

// The index as the page would rebuild it: word -> report line -> piece text; also every line of
// the files, for the checks on bytes.
struct ReadIndex {
  std::map<std::string, std::map<size_t, std::string>> words;
  std::map<size_t, std::vector<std::string>> pieces;  // report line -> pieces
  std::map<size_t, std::set<size_t>> bucket_chunks;   // bucket -> chunks with a line there
  std::string text;
};

ReadIndex ReadSearch(const fs::path& outdir) {
  ReadIndex index;
  const fs::path assets = outdir / "assets";
  for (size_t block = 0; fs::exists(assets / batch::SearchTextName(block)); ++block) {
    const std::string text = ReadText(assets / batch::SearchTextName(block));
    index.text += text;
    for (const nlohmann::json& call : Calls(text, "L")) {
      const size_t line = call[0];
      EXPECT_EQ(line / batch::kSearchTextBlockSkins, block);
      index.pieces[line] = call[1].get<std::vector<std::string>>();
    }
  }
  for (size_t bucket = 0; bucket < batch::kSearchBuckets; ++bucket) {
    const std::string text = ReadText(assets / batch::SearchBucketName(bucket));
    index.text += text;
    for (const nlohmann::json& call : Calls(text, "W")) {
      EXPECT_EQ(call[0], bucket);
      index.bucket_chunks[bucket].insert(call[1].get<size_t>());
      // The words, by spaces, in byte order; each one's skin count and postings in turn.
      const std::string names = call[2];
      const nlohmann::json& postings = call[3];
      std::vector<std::string> words;
      for (size_t at = 0; at <= names.size();) {
        const size_t end = std::min(names.find(' ', at), names.size());
        words.push_back(names.substr(at, end - at));
        at = end + 1;
      }
      EXPECT_TRUE(std::is_sorted(words.begin(), words.end())) << names;
      size_t at = 0;
      for (const std::string& word : words) {
        EXPECT_FALSE(word.empty()) << names;
        EXPECT_EQ(batch::SearchBucketOf(word), bucket) << word;
        const size_t skins = at < postings.size() ? postings[at++].get<size_t>() : 0;
        if (at + 2 * skins > postings.size() || skins == 0) {
          ADD_FAILURE() << word << ": its postings run past the numbers, or are none";
          break;
        }
        size_t line = 0;
        for (size_t i = 0; i < skins; ++i, at += 2) {
          line += postings[at].get<size_t>();
          const size_t piece = postings[at + 1];
          EXPECT_TRUE(index.pieces.contains(line) && piece < index.pieces[line].size()) << word << " " << line;
          if (index.pieces.contains(line) && piece < index.pieces[line].size()) index.words[word][line] = index.pieces[line][piece];
        }
      }
      EXPECT_EQ(at, postings.size()) << "every number belongs to a word";
    }
  }
  return index;
}

SkinRecord TextRecord(size_t i, std::vector<SkinText> texts, Outcome outcome = Outcome::kNotASkin) {
  SkinRecord record;
  record.name = "skin " + std::to_string(i);
  record.source = "coll/skin " + std::to_string(i) + ".wsz";
  record.outcome = outcome;
  record.texts = std::move(texts);
  return record;
}

class GalleryIn {
public:
  explicit GalleryIn(const fs::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~GalleryIn() { ::close(fd_); }
  GalleryIn(const GalleryIn&) = delete;
  GalleryIn& operator=(const GalleryIn&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

const std::string kLineSeparator = "\xE2\x80\xA8";
// Everything that could end a script, a string or a line, a NUL, and bytes that are not UTF-8.
const std::string kHostileText = std::string("Say \"hi\" \\ 'there' </script><script>alert(1)</script> <!-- x") +
                                 kLineSeparator + "Caf\xC3\xA9 " + '\0' + " nul\xFF\xFE end\n";

TEST(SearchIndex, EveryWordPointsAtItsSkinsAndAPieceHoldingItWhateverTheBytes) {
  TempDir dir;
  const GalleryIn outdir(dir.Path());
  std::vector<SkinRecord> records = {
      TextRecord(0, {{"readme.txt", "Dark skin by Ann\nEmail: ann@example.org\n", false}}),
      TextRecord(1, {}),
      TextRecord(2, {{"a.txt", kHostileText, false}, {"b.nfo", "ÉCOLE dark\n", true}}, Outcome::kFailed),
      TextRecord(3, {{"readme.txt", "Dark skin by Ann\nEmail: ann@example.org\n", false}}, Outcome::kDuplicate),
      TextRecord(4, {{"readme.txt", "DARKER days\n", false}}),
  };
  {
    batch::Gallery gallery(outdir.fd(), "OUT", 2);
    ASSERT_FALSE(gallery.Failed()) << gallery.Error();
    for (const SkinRecord& record : records) ASSERT_TRUE(gallery.Add(record)) << gallery.Error();
    ASSERT_TRUE(gallery.Finish()) << gallery.Error();
  }
  const ReadIndex index = ReadSearch(dir.Path());
  // Every byte inert in a script: nothing that ends it, a string or a line; NUL escaped.
  for (const std::string& bad : {std::string("<"), std::string(">"), kLineSeparator, std::string(1, '\0'), std::string("\r")}) {
    EXPECT_EQ(index.text.find(bad), std::string::npos) << "a raw \"" << bad << "\"";
  }
  using Hits = std::map<size_t, std::string>;
  EXPECT_EQ(index.words.at("dark"), (Hits{{0, "Dark skin by Ann"}, {2, "ÉCOLE dark"}})) << "not the duplicate";
  EXPECT_EQ(index.words.at("darker"), (Hits{{4, "DARKER days"}}));
  EXPECT_EQ(index.words.at("ecole"), (Hits{{2, "ÉCOLE dark"}}));
  EXPECT_EQ(index.words.at("cafe").at(2), batch::ValidUtf8(kHostileText.substr(0, kHostileText.size() - 1)));
  EXPECT_EQ(index.words.at("script").size(), 1u);
  EXPECT_EQ(index.words.at("example").at(0), "Email: ann@example.org");
  EXPECT_EQ(index.words.at("org").size(), 1u);
  EXPECT_FALSE(index.words.contains("Dark")) << "folded only";
  EXPECT_EQ(index.pieces.size(), 3u) << "skins 0, 2 and 4: none without texts, no duplicate";
  // Every word of every text, and only those: the same words, folded by the page's rule.
  std::set<std::string> expected;
  for (const SkinRecord& record : records) {
    if (record.outcome == Outcome::kDuplicate) continue;
    for (const SkinText& text : record.texts) {
      for (const std::string& word : FoldedWords(batch::ValidUtf8(text.text))) expected.insert(word);
    }
  }
  std::set<std::string> written;
  for (const auto& [word, hits] : index.words) written.insert(word);
  EXPECT_EQ(written, expected);
  // Chunks of two skins: chunk 0 (skins 0, 1), 1 (2, 3), 2 (4, written at the end).
  EXPECT_EQ(index.bucket_chunks.at(batch::SearchBucketOf("darker")), (std::set<size_t>{0, 1, 2}));
}

// What a page finds at any moment: the word "common" of every skin of every chunk the data
// links, none of a chunk still being filled (its words wait for its end). Checked before and after
// every write to an index chunk, where the links are.
fs::path g_outdir;
size_t g_checks = 0;
void CheckLinkedChunksSearchable() {
  const size_t linked = ReadGalleryData(g_outdir).chunk_skins.size() - 1;
  const ReadIndex index = ReadSearch(g_outdir);
  std::set<size_t> lines;
  if (index.words.contains("common")) {
    for (const auto& [line, piece] : index.words.at("common")) lines.insert(line);
  }
  for (size_t line = 0; line < linked * 3; ++line) EXPECT_TRUE(lines.contains(line)) << line << " of a linked chunk";
  // The chunk closing may have its words written just before its link; the next, not yet.
  EXPECT_TRUE(lines.empty() || *lines.rbegin() < (linked + 1) * 3) << *lines.rbegin();
  ++g_checks;
}

ssize_t CheckingWrite(int fd, const void* data, size_t size) {
  char target[4096];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  const bool index = length > 0 && std::string(target, static_cast<size_t>(length)).find("/assets/gallery-index-") != std::string::npos;
  if (index) CheckLinkedChunksSearchable();
  const ssize_t written = ::write(fd, data, size);
  if (index) CheckLinkedChunksSearchable();
  return written;
}

TEST(SearchIndex, AChunksWordsAreWrittenBeforeTheNextChunkIsLinked) {
  TempDir dir;
  g_outdir = dir.Path();
  g_checks = 0;
  const GalleryIn outdir(dir.Path());
  batch::Gallery gallery(outdir.fd(), "OUT", 3);
  ASSERT_FALSE(gallery.Failed()) << gallery.Error();
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const ScopedSysHooks hooks(ScopedSysHooks::With(nullptr, &CheckingWrite, nullptr));
    ASSERT_TRUE(gallery.Add(TextRecord(i, {{"r.txt", "word" + std::to_string(i) + " common\n", false}})));
  }
  EXPECT_EQ(g_checks, 2u * (7 + 2)) << "a check at each skin's line and each link";
  ASSERT_TRUE(gallery.Finish());
  EXPECT_EQ(ReadSearch(dir.Path()).words.at("common").size(), 7u) << "the last chunk's words at the end";
  EXPECT_EQ(ReadSearch(dir.Path()).words.at("word6").begin()->second, "word6 common");
}

TEST(SearchIndex, AWordTooLongIsLeftOutAndTextBlocksHoldTwentyFiveSkins) {
  TempDir dir;
  const GalleryIn outdir(dir.Path());
  {
    batch::Gallery gallery(outdir.fd(), "OUT");
    for (size_t i = 0; i < 250; ++i) {
      ASSERT_TRUE(gallery.Add(TextRecord(i, {{"r.txt", std::string(41, 'a') + " " + std::string(40, 'b') + "\n", false}})));
    }
    ASSERT_TRUE(gallery.Finish());
  }
  const ReadIndex index = ReadSearch(dir.Path());
  EXPECT_FALSE(index.words.contains(std::string(41, 'a')));
  EXPECT_EQ(index.words.at(std::string(40, 'b')).size(), 250u);
  EXPECT_TRUE(fs::exists(dir / "assets" / batch::SearchTextName(9)));
  EXPECT_FALSE(fs::exists(dir / "assets" / batch::SearchTextName(10)));
}

TEST(SearchIndex, AnEarlierRunsSearchFilesAreEmptiedOrRemoved) {
  TempDir dir;
  const GalleryIn outdir(dir.Path());
  for (const size_t skins : {450, 120}) {
    batch::Gallery gallery(outdir.fd(), "OUT", 100);
    ASSERT_FALSE(gallery.Failed()) << gallery.Error();
    for (size_t i = 0; i < skins; ++i) {
      const std::string word = skins == 450 ? "earlier" : "later";
      ASSERT_TRUE(gallery.Add(TextRecord(i, {{"r.txt", word + "\n", false}})));
    }
    ASSERT_TRUE(gallery.Finish());
  }
  const ReadIndex index = ReadSearch(dir.Path());
  EXPECT_FALSE(index.words.contains("earlier"));
  EXPECT_EQ(index.words.at("later").size(), 120u);
  std::set<std::string> blocks;
  for (const std::string& name : NamesIn(dir / "assets")) {
    if (name.starts_with("search-text-")) blocks.insert(name);
  }
  std::set<std::string> expected;
  for (size_t block = 0; block * batch::kSearchTextBlockSkins < 120; ++block) expected.insert(batch::SearchTextName(block));
  EXPECT_EQ(blocks, expected);
}

// A full disk while writing the search's files: the failure names the file, nothing more is written.
TEST(SearchIndex, AFullDiskIsReportedWithTheSearchFilesPath) {
  const SkinRecord record = TextRecord(0, {{"r.txt", "skin\n", false}});
  struct Case {
    const char* what;
    size_t chunk_skins;
    int writes_allowed;
    std::string path;
  };
  const Case cases[] = {
      {"the text block", 10, 0, "assets/search-text-0.js"},
      // The second skin closes chunk 0 first: its words go to the bucket of "skin".
      {"a bucket", 1, 0, "assets/" + batch::SearchBucketName(batch::SearchBucketOf("skin"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const GalleryIn outdir(dir.Path());
    batch::Gallery gallery(outdir.fd(), "OUT", c.chunk_skins);
    ASSERT_FALSE(gallery.Failed()) << gallery.Error();
    ASSERT_TRUE(gallery.Add(record));
    {
      const ScopedFullDisk disk(c.writes_allowed);
      EXPECT_FALSE(gallery.Add(record));
    }
    EXPECT_EQ(gallery.FailedPath(), "OUT/" + c.path);
    EXPECT_EQ(gallery.Error(), "No space left on device");
    EXPECT_FALSE(gallery.Add(record));
    EXPECT_FALSE(gallery.Finish());
  }
}

}  // namespace
}  // namespace skinslice::test::batch_gallery_search_test
