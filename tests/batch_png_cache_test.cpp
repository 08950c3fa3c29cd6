// The run's cache of encoded PNG files: bounded, shared safely by the workers, and invisible in
// the output, which is byte for byte what a run without it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/png_file_cache.h"
#include "support/batch/batch_fixtures.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_png_cache_test {
namespace {

namespace fs = std::filesystem;
using batch::PngFileCache;

std::unique_ptr<TEncodedPngCache::TDescription> Describe(PngFileCache& cache, const std::string& text) {
  std::unique_ptr<TEncodedPngCache::TDescription> description = cache.StartDescription();
  description->Write(text.data(), text.size());
  return description;
}

TEncodedPngCache::File FileOf(size_t size, uint8_t fill) {
  return std::make_shared<const std::vector<uint8_t>>(size, fill);
}

TEncodedPngCache::File Find(PngFileCache& cache, const std::string& text) { return cache.Find(*Describe(cache, text)); }

TEST(PngFileCache, EqualDescriptionsFindTheFileHoweverTheyAreWritten) {
  PngFileCache cache(1 << 20);
  cache.Keep(*Describe(cache, "IHDR 3x4 rows abcdef"), FileOf(40, 1));
  const std::unique_ptr<TEncodedPngCache::TDescription> pieces = cache.StartDescription();
  for (const std::string piece : {"IHDR 3x4", " rows ", "abc", "", "def"}) pieces->Write(piece.data(), piece.size());
  const TEncodedPngCache::File found = cache.Find(*pieces);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, *FileOf(40, 1));
  EXPECT_EQ(Find(cache, "IHDR 3x4 rows abcdeF"), nullptr);
  EXPECT_EQ(Find(cache, "IHDR 3x4 rows abcde"), nullptr);
  const PngFileCache::Counts counts = cache.Now();
  EXPECT_EQ(counts.found, 1u);
  EXPECT_EQ(counts.missed, 2u);
}

TEST(PngFileCache, KeepsTheMostRecentlyUsedFilesWithinItsBound) {
  const size_t cost = 100 + PngFileCache::kEntryOverheadBytes;
  PngFileCache cache(10 * cost);
  for (int i = 0; i < 10; ++i) cache.Keep(*Describe(cache, "file " + std::to_string(i)), FileOf(100, uint8_t(i)));
  EXPECT_EQ(cache.Now().kept_bytes, 10 * cost);
  ASSERT_NE(Find(cache, "file 0"), nullptr);  // used again: now the most recent
  for (int i = 10; i < 15; ++i) {
    cache.Keep(*Describe(cache, "file " + std::to_string(i)), FileOf(100, uint8_t(i)));
    EXPECT_LE(cache.Now().kept_bytes, 10 * cost);
  }
  EXPECT_EQ(cache.Now().kept_files, 10u);
  EXPECT_NE(Find(cache, "file 0"), nullptr);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Find(cache, "file " + std::to_string(i)), nullptr) << i;
  for (int i = 6; i < 15; ++i) EXPECT_NE(Find(cache, "file " + std::to_string(i)), nullptr) << i;

  // A file of more than an eighth of the bound would push out too many others: it is not kept.
  cache.Keep(*Describe(cache, "large"), FileOf(10 * cost / 8 + 1, 7));
  EXPECT_EQ(Find(cache, "large"), nullptr);
  EXPECT_NE(Find(cache, "file 6"), nullptr);
}

TEST(PngFileCache, WorkersSharingItAlwaysGetTheFileOfTheirDescription) {
  PngFileCache cache(40 * (64 + PngFileCache::kEntryOverheadBytes));  // far fewer than the 200 files
  std::vector<std::jthread> workers;
  std::vector<int> wrong(4, 0);
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&cache, &wrong, w] {
      // Each picture twice in a row: the second lookup finds it unless the other workers push
      // 40 files between the two, so lookups hit however the threads are scheduled, while the
      // 200 pictures keep the store dropping files.
      for (int round = 0; round < 2000; ++round) {
        const int n = (round / 2 * 7 + w * 13) % 200;
        const std::string text = "picture " + std::to_string(n);
        const std::unique_ptr<TEncodedPngCache::TDescription> description = Describe(cache, text);
        TEncodedPngCache::File file = cache.Find(*description);
        if (!file) {
          file = FileOf(64, uint8_t(n));
          cache.Keep(*description, file);
        }
        if (*file != *FileOf(64, uint8_t(n))) ++wrong[w];
      }
    });
  }
  workers.clear();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  const PngFileCache::Counts counts = cache.Now();
  EXPECT_EQ(counts.found + counts.missed, 8000u);
  EXPECT_GT(counts.found, 0u);
  EXPECT_LE(counts.kept_bytes, 40 * (64 + PngFileCache::kEntryOverheadBytes));
}

// Skins that share sheets, as collections carry them from skin to skin; one that fails part way.
void WriteSharingSkins(const fs::path& dir) {
  const SkinFiles sample = SampleSkin();
  WriteSkinFolder(dir / "first", sample);
  SkinFiles with_note = sample;
  with_note["readme.txt"] = {'h', 'i', '\n'};
  WriteSkinFolder(dir / "same sheets", with_note);
  SkinFiles other_playlist = sample;
  other_playlist.at("pledit.bmp").at(200) ^= 0x5A;
  WriteSkinFolder(dir / "other playlist", other_playlist);
  SkinFiles other_main = sample;
  other_main.at("gen.bmp").at(300) ^= 0x33;
  WriteSkinFolder(dir / "other main", other_main);
  SkinFiles broken = sample;
  broken.at("video.bmp").resize(40);
  WriteSkinFolder(dir / "broken video", broken);
}

TEST(PngFileCache, ARunWritesTheSameBytesWithoutIt_WithIt_AndWithItAlwaysFull) {
  TempDir dir;
  WriteSharingSkins(dir / "skins");
  struct Run {
    const char* name;
    size_t cache_bytes;
    unsigned jobs;
    bool holds_every_picture;  // so that a repeat is found however the workers are scheduled
  };
  // 24 KiB keeps a few dozen pieces and no window picture: files are dropped all the time. Its
  // lookups hit only when workers meet the same pieces at about the same time, which a loaded
  // machine may never let happen.
  const Run runs[] = {{"none", 0, 1, false}, {"default", PngFileCache::kDefaultMaxBytes, 4, true}, {"full", 24 << 10, 4, false}};
  FileTree expected;
  for (const Run& run : runs) {
    batch::BatchOptions options;
    options.inputs = {(dir / "skins").string()};
    options.output = (dir / run.name).string();
    options.quiet = true;
    options.jobs = run.jobs;
    options.png_cache_bytes = run.cache_bytes;
    PngFileCache::Counts counts;
    options.png_cache_counts = &counts;
    ASSERT_EQ(batch::RunBatch(options), batch::kSomeNotConverted) << run.name;
    const FileTree tree = ReadTree(dir / run.name);
    if (run.cache_bytes == 0) {
      expected = tree;
      ASSERT_EQ(ReadReport(dir / run.name).size(), 5u);
      continue;
    }
    EXPECT_TRUE(SameTree(tree, expected)) << run.name;
    if (run.holds_every_picture) {
      EXPECT_GT(counts.found, 0u) << run.name;
    } else {
      // Every distinct piece is missed once and kept; fewer are left: the others were dropped.
      EXPECT_GT(counts.missed, counts.kept_files) << run.name;
    }
    EXPECT_LE(counts.kept_bytes, run.cache_bytes) << run.name;
  }
}

TEST(PngFileCache, TheProgramTakesItsBoundInMiBAndZeroForNone) {
  TempDir dir;
  WriteSharingSkins(dir / "skins");
  FileTree trees[2];
  const char* bounds[] = {"0", "1"};
  for (int i = 0; i < 2; ++i) {
    const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "-j", "2", "--picture-memory", bounds[i], "-o", bounds[i], "skins"});
    EXPECT_EQ(run.exit_status, batch::kSomeNotConverted) << run.standard_error;
    trees[i] = ReadTree(dir / bounds[i]);
  }
  EXPECT_TRUE(SameTree(trees[1], trees[0]));
  for (const char* wrong : {"-1", "65537", "lots"}) {
    const RunResult run = RunSkinsliceBatch(dir.Path(), {"--picture-memory", wrong, "-o", "wrong", "skins"});
    EXPECT_EQ(run.exit_status, batch::kCannotRun) << wrong;
    EXPECT_NE(run.standard_error.find("--picture-memory"), std::string::npos) << run.standard_error;
    EXPECT_FALSE(fs::exists(dir / "wrong")) << wrong;
  }
}

}  // namespace
}  // namespace skinslice::test::batch_png_cache_test
