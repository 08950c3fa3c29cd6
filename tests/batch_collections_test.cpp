// Collections: each input's identity (md5 and sha256, in the report, skin.json and the gallery's
// data), duplicates converted once and named, and a second run into the same OUTDIR that keeps
// the folders of unchanged inputs, replaces those of changed ones whole, converts again with
// --force, never touches a folder it did not write, and recovers from a run that was stopped.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/batch_run.h"
#include "platform/sys_io.h"
#include "support/batch/batch_fixtures.h"
#include "support/batch/zip_builder.h"
#include "support/run_program.h"
#include "support/scoped_sys_hooks.h"
#include "support/sha256.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_collections_test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The file, with the folders above it made.
void PutBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  WriteBytes(file, bytes);
}

void PutText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  WriteText(file, text);
}

Json ReadJson(const fs::path& file) { return Json::parse(ReadText(file)); }

// Every path below dir with its inode and modification time, links not followed: a file
// rewritten, even with the same bytes, or a folder made anew, shows here.
using Stamps = std::map<std::string, std::pair<uint64_t, int64_t>>;
Stamps StampsOf(const fs::path& dir) {
  Stamps stamps;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &st), 0);
    stamps[fs::relative(entry.path(), dir).string()] = {st.st_ino, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  }
  struct stat st {};
  EXPECT_EQ(::lstat(dir.c_str(), &st), 0);
  stamps["."] = {st.st_ino, 0};
  return stamps;
}

// The gallery's data, a skin's index and details in one object each.
std::vector<Json> GalleryData(const fs::path& outdir) {
  const ::skinslice::test::GalleryData data = ReadGalleryData(outdir);
  std::vector<Json> skins = data.index;
  for (size_t i = 0; i < skins.size() && i < data.details.size(); ++i) skins[i].update(data.details[i]);
  return skins;
}

// ---------------------------------------------------------------------------------------------
// Identity: the digests of an archive's bytes, against known vectors and an independent SHA-256.

struct DigestCase {
  std::string name;
  std::string bytes;  // the input file, which is no zip archive: it fails, but has its digests
  std::string md5;
  std::string sha256;
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class InputDigests : public ::testing::TestWithParam<DigestCase> {};

TEST_P(InputDigests, AreTheFileBytesDigests) {
  const DigestCase& c = GetParam();
  TempDir root;
  PutText(root / "input.wsz", c.bytes);
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "--gallery", "-o", "out", "input.wsz"});
  ASSERT_EQ(run.exit_status, 1) << run.standard_error;
  const auto records = ReadReport(root / "out");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["outcome"], "failed");
  EXPECT_EQ(records[0]["md5"], c.md5);
  EXPECT_EQ(records[0]["sha256"], c.sha256);
  EXPECT_EQ(c.sha256, Sha256Hex(c.bytes));  // the vector itself, by another means
  const auto gallery = GalleryData(root / "out");
  ASSERT_EQ(gallery.size(), 1u);
  EXPECT_EQ(gallery[0]["md5"], c.md5);
  EXPECT_EQ(gallery[0]["sha256"], c.sha256);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, InputDigests,
    ::testing::Values(
        DigestCase{"empty", "", "d41d8cd98f00b204e9800998ecf8427e",
                   "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"fox", "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
                   "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"}),
    CaseName<DigestCase>);

bool IsLowerHex(const Json& value, size_t digits) {
  if (!value.is_string()) return false;
  const std::string text = value.get<std::string>();
  return text.size() == digits &&
         std::all_of(text.begin(), text.end(), [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); });
}

// A converted archive: the same digests in the report, both skin.json files and the gallery.
TEST(BatchIdentity, AConvertedArchiveCarriesItsDigestsEverywhere) {
  TempDir root;
  const std::vector<uint8_t> archive = ArchiveOf(Sample());
  PutBytes(root / "skin.wsz", archive);
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "--gallery", "-o", "out", "skin.wsz"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const Json record = ReadReport(root / "out").at(0);
  EXPECT_EQ(record["sha256"], Sha256Hex(archive));
  EXPECT_TRUE(IsLowerHex(record["md5"], 32)) << record["md5"];
  const Json folder = ReadJson(root / "out" / "skin" / "skin.json");
  const Json classic = ReadJson(root / "out" / "skin" / "classic" / "skin.json");
  const Json gallery = GalleryData(root / "out").at(0);
  for (const Json* json : {&folder, &classic, &gallery}) {
    EXPECT_EQ((*json)["md5"], record["md5"]);
    EXPECT_EQ((*json)["sha256"], record["sha256"]);
  }
  EXPECT_EQ(folder["program"], "skinslice-batch");
  EXPECT_EQ(folder["file"], "skin.wsz");
  EXPECT_EQ(folder["options"], Json({{"classic", true}, {"texts", true}, {"archive", true}}));
  EXPECT_EQ(folder["outcome"], "converted");
}

// A folder's digest: for each input file, in byte order of the lower-case input names, its name
// as stored, a zero byte, its length in decimal, a zero byte, its bytes. Files that are no input
// do not count; a file that cannot be read makes the digest null.
TEST(BatchIdentity, AFolderDigestCoversItsInputFilesInOrder) {
  TempDir root;
  const SkinFiles files = Sample({"gen.bmp", "pledit.txt", "avs.bmp"});
  PutBytes(root / "skin" / "PLEDIT.TXT", files.at("pledit.txt"));
  PutBytes(root / "skin" / "gen.bmp", files.at("gen.bmp"));
  PutBytes(root / "skin" / "Avs.bmp", files.at("avs.bmp"));
  PutText(root / "skin" / "readme.txt", "not an input");
  PutBytes(root / "broken" / "gen.bmp", files.at("gen.bmp"));
  fs::create_symlink(root / "nowhere", root / "broken" / "pledit.txt");

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin", "broken"});
  ASSERT_EQ(run.exit_status, 1) << run.standard_error;
  const auto records = ReadReport(root / "out");
  ASSERT_EQ(records.size(), 2u);
  std::string layout;
  for (const auto& [stored, input] : std::vector<std::pair<std::string, std::string>>{
           {"Avs.bmp", "avs.bmp"}, {"gen.bmp", "gen.bmp"}, {"PLEDIT.TXT", "pledit.txt"}}) {
    const std::vector<uint8_t>& bytes = files.at(input);
    layout += stored + '\0' + std::to_string(bytes.size()) + '\0' + std::string(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(records[0]["outcome"], "converted");
  EXPECT_EQ(records[0]["sha256"], Sha256Hex(layout));
  EXPECT_TRUE(IsLowerHex(records[0]["md5"], 32));
  EXPECT_EQ(ReadJson(root / "out" / "skin" / "skin.json")["sha256"], Sha256Hex(layout));
  EXPECT_EQ(records[1]["outcome"], "failed");
  EXPECT_TRUE(records[1]["md5"].is_null()) << records[1].dump();
  EXPECT_TRUE(records[1]["sha256"].is_null());
}

// ---------------------------------------------------------------------------------------------
// Duplicates: the first of the same bytes is converted, each later one named, in input order,
// whatever the number of workers.

TEST(BatchDuplicates, TheFirstIsConvertedTheOthersNamedInInputOrder) {
  TempDir inputs;
  const fs::path coll = inputs / "coll";
  const std::vector<uint8_t> sample = ArchiveOf(Sample());
  const std::vector<uint8_t> random = RandomBytes(500, 3);
  PutBytes(coll / "a.wsz", sample);
  PutBytes(coll / "b.wsz", sample);
  WriteSkinFolder(coll / "c", Sample());  // the same skin, but a folder: other bytes
  PutBytes(coll / "d.zip", sample);
  PutBytes(coll / "e.wsz", random);
  PutBytes(coll / "f.wsz", random);
  WriteSkinFolder(coll / "g", Sample());  // the same files as c

  std::string reports[2];
  for (const int jobs : {1, 2}) {
    TempDir work;
    const RunResult run = RunSkinsliceBatch(work.Path(), {"-j", std::to_string(jobs), "-o", "out", coll.string()});
    EXPECT_EQ(run.exit_status, 1) << run.standard_error;  // e failed
    EXPECT_TRUE(run.standard_error.starts_with("7 skins: 2 converted, 4 duplicates, 1 failed, 0 not skins, in "))
        << run.standard_error;
    const auto records = ReadReport(work / "out");
    ASSERT_EQ(records.size(), 7u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"converted", ""}, {"duplicate", "a"}, {"converted", ""}, {"duplicate", "a"},
        {"failed", ""},    {"duplicate", "e"}, {"duplicate", "c"}};
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(records[i].dump());
      EXPECT_EQ(records[i]["outcome"], expected[i].first);
      if (expected[i].second.empty()) {
        EXPECT_TRUE(records[i]["duplicate_of"].is_null());
      } else {
        EXPECT_EQ(records[i]["duplicate_of"], expected[i].second);
        EXPECT_EQ(records[i]["sha256"], records[std::string("aceg").find(expected[i].second[0]) * 2]["sha256"]);
        EXPECT_EQ(records[i]["files"], 0);
        EXPECT_TRUE(records[i]["error"].is_null());
      }
    }
    // Duplicates have no folder of their own.
    EXPECT_EQ(NamesIn(work / "out"), (std::set<std::string>{"a", "assets", "c", "report.jsonl"}));
    reports[jobs - 1] = ReadText(work / "out" / "report.jsonl");
  }
  EXPECT_EQ(reports[0], reports[1]);
}

// Duplicates count as converted for the exit status.
TEST(BatchDuplicates, CountAsSuccessForTheExitStatus) {
  TempDir root;
  PutBytes(root / "a.wsz", ArchiveOf(Sample()));
  PutBytes(root / "b.wsz", ArchiveOf(Sample()));
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-o", "out", "a.wsz", "b.wsz"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(run.standard_error.starts_with("2 skins: 1 converted, 1 duplicate, 0 failed, 0 not skins, in "))
      << run.standard_error;
}

// ---------------------------------------------------------------------------------------------
// A second run into the same OUTDIR.

// Three skins: an archive, a folder, and one with warnings; with the gallery.
void WriteCollection(const fs::path& coll) {
  PutBytes(coll / "archive.wsz", ArchiveOf(Sample()));
  WriteSkinFolder(coll / "folder", Sample({"gen.bmp", "pledit.txt", "main.bmp"}));
  PutBytes(coll / "warned.wsz", ArchiveOf(Sample({"pledit.txt"})));
}

Json WithoutReused(Json record) {
  record.erase("reused");
  return record;
}

TEST(BatchSecondRun, KeepsEveryUnchangedFolderUntouched) {
  TempDir root;
  WriteCollection(root / "coll");
  const std::vector<std::string> args = {"--gallery", "-o", "out", "coll"};
  const RunResult first = RunSkinsliceBatch(root.Path(), args);
  ASSERT_EQ(first.exit_status, 0) << first.standard_error;
  const auto first_records = ReadReport(root / "out");
  const auto first_gallery = GalleryData(root / "out");
  Stamps before;
  for (const char* name : {"archive", "folder", "warned"}) {
    for (const auto& [path, stamp] : StampsOf(root / "out" / name)) before[std::string(name) + "/" + path] = stamp;
  }
  const FileTree tree_before = ReadTree(root / "out");

  const RunResult second = RunSkinsliceBatch(root.Path(), args);

  ASSERT_EQ(second.exit_status, 0) << second.standard_error;
  EXPECT_TRUE(second.standard_error.starts_with("3 skins: 3 converted (3 reused), 0 duplicates, 0 failed, 0 not skins, in "))
      << second.standard_error;
  const auto records = ReadReport(root / "out");
  ASSERT_EQ(records.size(), first_records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(first_records[i]["reused"], false);
    EXPECT_EQ(records[i]["reused"], true);
    EXPECT_EQ(WithoutReused(records[i]), WithoutReused(first_records[i]));  // warnings and counts too
  }
  EXPECT_EQ(records[2]["warnings"].size(), 1u);
  const auto gallery = GalleryData(root / "out");
  ASSERT_EQ(gallery.size(), first_gallery.size());
  for (size_t i = 0; i < gallery.size(); ++i) EXPECT_EQ(WithoutReused(gallery[i]), WithoutReused(first_gallery[i]));
  // Nothing in the skins' folders was written again, pages included; the gallery data differs
  // only by "reused".
  Stamps after;
  for (const char* name : {"archive", "folder", "warned"}) {
    for (const auto& [path, stamp] : StampsOf(root / "out" / name)) after[std::string(name) + "/" + path] = stamp;
  }
  EXPECT_EQ(after, before);
  FileTree tree_after = ReadTree(root / "out");
  FileTree tree_expected = tree_before;
  for (FileTree* tree : {&tree_after, &tree_expected}) {
    tree->erase("report.jsonl");
    tree->erase("assets/gallery-index-0.js");  // where "reused" is; the details are the same
  }
  EXPECT_TRUE(SameTree(tree_after, tree_expected));
  EXPECT_FALSE(fs::exists(root / "out" / ".skinslice-work"));
}

// Whatever in an earlier folder's skin.json differs from this run makes the folder one to replace.
struct KeepCase {
  std::string name;
  std::vector<std::string> extra_args;  // of the second run
  std::string key;                      // of skin.json, changed before the second run ("" none)
  Json value;
  bool kept;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class EarlierFolder : public ::testing::TestWithParam<KeepCase> {};

TEST_P(EarlierFolder, IsKeptOnlyWhenInputVersionAndOptionsAreTheSame) {
  const KeepCase& c = GetParam();
  TempDir root;
  PutBytes(root / "skin.wsz", ArchiveOf(Sample()));
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"}).exit_status, 0);
  const fs::path skin_json = root / "out" / "skin" / "skin.json";
  if (!c.key.empty()) {
    Json json = ReadJson(skin_json);
    json[c.key] = c.value;
    PutText(skin_json, json.dump() + "\n");
  }
  PutText(root / "out" / "skin" / "planted.txt", "left by someone");
  const Stamps before = StampsOf(root / "out" / "skin");

  std::vector<std::string> args = {"-q", "-o", "out", "skin.wsz"};
  args.insert(args.begin(), c.extra_args.begin(), c.extra_args.end());
  const RunResult run = RunSkinsliceBatch(root.Path(), args);

  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const Json record = ReadReport(root / "out").at(0);
  EXPECT_EQ(record["outcome"], "converted");
  EXPECT_EQ(record["reused"], c.kept);
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, root / "out", Sample()));
  const bool classic = std::find(args.begin(), args.end(), "--no-classic") == args.end();
  if (c.kept) {
    EXPECT_EQ(StampsOf(root / "out" / "skin"), before);
  } else {
    // A new folder, with nothing of the old one: written anew in this run as a fresh run writes it.
    EXPECT_NE(StampsOf(root / "out" / "skin").at(".").first, before.at(".").first);
    EXPECT_FALSE(fs::exists(root / "out" / "skin" / "planted.txt"));
    TempDir fresh;
    PutBytes(fresh / "skin.wsz", ArchiveOf(Sample()));
    std::vector<std::string> fresh_args = {"-q", "-o", "out", "skin.wsz"};
    if (!classic) fresh_args.insert(fresh_args.begin(), "--no-classic");
    ASSERT_EQ(RunSkinsliceBatch(fresh.Path(), fresh_args).exit_status, 0);
    EXPECT_TRUE(SameTree(ReadTree(root / "out" / "skin"), ReadTree(fresh / "out" / "skin")));
    EXPECT_EQ(fs::exists(root / "out" / "skin" / "classic"), classic);
    EXPECT_EQ(ReadJson(root / "out" / "skin" / "skin.json")["options"]["classic"], classic);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, EarlierFolder,
    ::testing::Values(KeepCase{"unchanged", {}, "", nullptr, true},
                      KeepCase{"force", {"--force"}, "", nullptr, false},
                      KeepCase{"no classic now", {"--no-classic"}, "", nullptr, false},
                      KeepCase{"another version", {}, "version", "0.1", false},
                      KeepCase{"other bytes", {}, "sha256", std::string(64, '0'), false},
                      KeepCase{"no sha256", {}, "sha256", nullptr, false},
                      KeepCase{"a failed conversion", {}, "outcome", "failed", false},
                      KeepCase{"a record that does not read", {}, "warnings", "none", false}),
    CaseName<KeepCase>);

// A changed archive: its new folder replaces the old one whole. No file of the older conversion
// stays, and a link planted in the old folder goes with it, its target untouched.
TEST(BatchSecondRun, AChangedArchiveReplacesItsFolderWhole) {
  TempDir root;
  PutBytes(root / "skin.wsz", ArchiveOf(Sample()));
  PutText(root / "target", "the link's target");
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"}).exit_status, 0);
  ASSERT_TRUE(fs::exists(root / "out" / "skin" / "web" / "video_tal.png"));
  fs::create_symlink(root / "target", root / "out" / "skin" / "web" / "link.png");

  const SkinFiles changed = Sample({"gen.bmp", "pledit.txt", "titlebar.bmp"});
  PutBytes(root / "skin.wsz", ArchiveOf(changed));
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});

  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const Json record = ReadReport(root / "out").at(0);
  EXPECT_EQ(record["reused"], false);
  EXPECT_EQ(record["sha256"], Sha256Hex(ReadBytes(root / "skin.wsz")));
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, root / "out", changed));
  TempDir fresh;
  PutBytes(fresh / "skin.wsz", ArchiveOf(changed));
  ASSERT_EQ(RunSkinsliceBatch(fresh.Path(), {"-q", "-o", "out", "skin.wsz"}).exit_status, 0);
  EXPECT_TRUE(SameTree(ReadTree(root / "out"), ReadTree(fresh / "out")));
  EXPECT_EQ(ReadText(root / "target"), "the link's target");
}

// File systems that cannot move a name into place without replacing, or exchange two names
// (renameat2 says EINVAL): a folder moves in by a plain rename, and a changed skin's old folder
// steps aside before the new one moves in. The OUTDIR ends as a fresh run's, with nothing left of
// the old folders.
int g_refused_renames = 0;
int RenameWithoutFlags(int from_dir, const char* from_name, int to_dir, const char* to_name, unsigned flags) {
  if (flags != 0) {
    ++g_refused_renames;
    errno = EINVAL;
    return -1;
  }
  return ::renameat(from_dir, from_name, to_dir, to_name);
}

TEST(BatchSecondRun, ReplacesFoldersWhereNamesCannotBeExchanged) {
  TempDir root;
  PutBytes(root / "skins" / "skin.wsz", ArchiveOf(Sample()));
  PutBytes(root / "skins" / "other.wsz", ArchiveOf(Sample({"gen.bmp", "pledit.txt"})));
  batch::BatchOptions options;
  options.inputs = {(root / "skins").string()};
  options.output = (root / "out").string();
  options.quiet = true;
  options.jobs = 2;
  sysio::Hooks hooks = sysio::SystemHooks();
  hooks.renameat2 = &RenameWithoutFlags;
  g_refused_renames = 0;
  {
    const ScopedSysHooks plain_renames(hooks);
    ASSERT_EQ(batch::RunBatch(options), batch::kAllConverted);
    EXPECT_EQ(g_refused_renames, 2);  // two folders moved in
    PutText(root / "out" / "skin" / "web" / "planted.txt", "of the old folder");
    const SkinFiles changed = Sample({"gen.bmp", "pledit.txt", "titlebar.bmp"});
    PutBytes(root / "skins" / "skin.wsz", ArchiveOf(changed));
    ASSERT_EQ(batch::RunBatch(options), batch::kAllConverted);
    EXPECT_EQ(g_refused_renames, 3);  // one exchange; the other folder kept
  }
  const auto records = ReadReport(root / "out");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["reused"], true);  // other.wsz
  EXPECT_EQ(records[1]["reused"], false);
  EXPECT_FALSE(fs::exists(root / "out" / "skin" / "web" / "planted.txt"));
  EXPECT_FALSE(fs::exists(root / "out" / ".skinslice-work"));
  TempDir fresh;
  options.output = (fresh / "out").string();
  ASSERT_EQ(batch::RunBatch(options), batch::kAllConverted);
  FileTree tree = ReadTree(root / "out");
  FileTree fresh_tree = ReadTree(fresh / "out");
  for (FileTree* each : {&tree, &fresh_tree}) each->erase("report.jsonl");  // "reused" differs
  EXPECT_TRUE(SameTree(tree, fresh_tree));
}

// A second run reads an input whose folder records both digests for its SHA-256 alone: the same
// SHA-256, the same bytes, so the recorded MD5 is theirs, as the rest of the record is. New bytes
// under the old name get both digests of their own, as a first run gives them, and a recorded MD5
// that does not read as one is never taken.
struct RecordedMd5Case {
  std::string name;
  bool folder_skin;
  bool changed;             // the input's bytes, before the second run
  std::string planted_md5;  // in the earlier run's skin.json
  bool taken;
};

void PrintTo(const RecordedMd5Case& c, std::ostream* os) { *os << c.name; }

class RecordedMd5 : public ::testing::TestWithParam<RecordedMd5Case> {};

TEST_P(RecordedMd5, IsTakenOnlyForTheSameBytes) {
  const RecordedMd5Case& c = GetParam();
  TempDir root;
  const auto put_input = [&](const fs::path& dir, const SkinFiles& files) {
    if (c.folder_skin) {
      fs::remove_all(dir / "skin");
      WriteSkinFolder(dir / "skin", files);
    } else {
      PutBytes(dir / "skin.wsz", ArchiveOf(files));
    }
  };
  const std::vector<std::string> args = {"-q", "-o", "out", c.folder_skin ? "skin" : "skin.wsz"};
  put_input(root.Path(), Sample());
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), args).exit_status, 0);
  const fs::path skin_json = root / "out" / "skin" / "skin.json";
  Json json = ReadJson(skin_json);
  json["md5"] = c.planted_md5;
  PutText(skin_json, json.dump() + "\n");
  const SkinFiles now = c.changed ? Sample({"gen.bmp", "pledit.txt"}) : Sample();
  if (c.changed) put_input(root.Path(), now);

  const RunResult run = RunSkinsliceBatch(root.Path(), args);

  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  TempDir fresh;
  put_input(fresh.Path(), now);
  ASSERT_EQ(RunSkinsliceBatch(fresh.Path(), args).exit_status, 0);
  const Json record = ReadReport(root / "out").at(0);
  const Json fresh_record = ReadReport(fresh / "out").at(0);
  ASSERT_TRUE(IsLowerHex(fresh_record["md5"], 32));
  EXPECT_NE(fresh_record["md5"], c.planted_md5);
  EXPECT_EQ(record["reused"], !c.changed);
  EXPECT_EQ(record["sha256"], fresh_record["sha256"]);
  EXPECT_EQ(record["md5"], c.taken ? Json(c.planted_md5) : fresh_record["md5"]);
  if (c.changed) {
    EXPECT_EQ(ReadJson(skin_json)["md5"], fresh_record["md5"]);
  }
}

const std::string kOtherMd5 = "0123456789abcdef0123456789abcdef";

INSTANTIATE_TEST_SUITE_P(
    Batch, RecordedMd5,
    ::testing::Values(RecordedMd5Case{"archive, same bytes", false, false, kOtherMd5, true},
                      RecordedMd5Case{"archive, new bytes", false, true, kOtherMd5, false},
                      RecordedMd5Case{"folder, same bytes", true, false, kOtherMd5, true},
                      RecordedMd5Case{"folder, new bytes", true, true, kOtherMd5, false},
                      RecordedMd5Case{"not hex", false, false, "0123456789abcdef0123456789abcdeg", false},
                      RecordedMd5Case{"upper case", false, false, "0123456789ABCDEF0123456789ABCDEF", false},
                      RecordedMd5Case{"too short", false, false, "0123456789abcdef0123456789abcde", false}),
    CaseName<RecordedMd5Case>);

// A folder at OUTDIR/<name> that this program did not write is never replaced or deleted: the
// skin fails, naming it; the whole scratch folder, link targets included, stays as it was.
struct ForeignCase {
  std::string name;
  enum class Kind { kFolder, kFile, kLinkToFolder } kind;
  std::string skin_json;  // a folder's skin.json ("" none)
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignFolder : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFolder, IsRefusedAndUntouched) {
  const ForeignCase& c = GetParam();
  TempDir root;
  PutBytes(root / "skin.wsz", ArchiveOf(Sample()));
  PutBytes(root / "other.wsz", ArchiveOf(Sample({"gen.bmp"})));
  const fs::path at = root / "out" / "skin";
  fs::create_directories(root / "out");
  switch (c.kind) {
    case ForeignCase::Kind::kFolder:
      PutText(at / "web" / "gen_tal.png", "someone's file");
      if (!c.skin_json.empty()) PutText(at / "skin.json", c.skin_json);
      break;
    case ForeignCase::Kind::kFile:
      PutText(at, "a file");
      break;
    case ForeignCase::Kind::kLinkToFolder:
      PutText(root / "elsewhere" / "web" / "gen_tal.png", "someone's file");
      fs::create_symlink(root / "elsewhere", at);
      break;
  }
  FileTree before = ReadTree(root.Path());

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz", "other.wsz"});

  EXPECT_EQ(run.exit_status, 1) << run.standard_error;
  const auto records = ReadReport(root / "out");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["outcome"], "failed");
  ASSERT_TRUE(records[0]["error"].is_object()) << records[0].dump();
  EXPECT_EQ(records[0]["error"]["class"], "EOutputFolderError");
  EXPECT_NE(records[0]["error"]["message"].get<std::string>().find("\"out/skin\""), std::string::npos) << records[0].dump();
  EXPECT_EQ(records[1]["outcome"], "converted");  // the others are converted
  FileTree after = ReadTree(root.Path());
  for (auto at_after = after.begin(); at_after != after.end();) {
    at_after = at_after->first.starts_with("out/other") || at_after->first.starts_with("out/assets/") ||
                       at_after->first == "out/report.jsonl"
                   ? after.erase(at_after)
                   : std::next(at_after);
  }
  EXPECT_TRUE(SameTree(after, before));
}

INSTANTIATE_TEST_SUITE_P(
    Batch, ForeignFolder,
    ::testing::Values(ForeignCase{"a folder without skin.json", ForeignCase::Kind::kFolder, ""},
                      ForeignCase{"a skin.json of another program", ForeignCase::Kind::kFolder,
                                  R"({"program":"another","sha256":null})"},
                      ForeignCase{"a skin.json that is no JSON", ForeignCase::Kind::kFolder, "{\"program\":"},
                      ForeignCase{"classic's skin.json at the top", ForeignCase::Kind::kFolder,
                                  R"({"md5":null,"sha256":null,"inputs":[]})"},
                      ForeignCase{"a file", ForeignCase::Kind::kFile, ""},
                      ForeignCase{"a link to a folder", ForeignCase::Kind::kLinkToFolder, ""}),
    CaseName<ForeignCase>);

// A collection converted by a version before skin.json, which marked nothing in the skins'
// folders: a folder that its report names with the same input, and that holds nothing but what
// that version wrote, is converted again and replaced whole. Any other is refused and left as it
// is. Lines that do not read are skipped.
struct UpgradeCase {
  std::string name;
  std::vector<std::string> skin_lines;  // what the earlier report says of "skin"
  enum class Plant { kNothing, kFile, kLinkForWeb } plant;
  bool replaced;
};

void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.name; }

class UpgradedRun : public ::testing::TestWithParam<UpgradeCase> {};

// Lines as the earlier versions wrote them: with classic/, and the one before, without.
const std::string kEarlierSkinLine =
    R"({"name":"skin","source":"skin.wsz","outcome":"converted","error":null,"warnings":[],"files":3,"classic_files":4})";
const std::string kEarliestOtherLine =
    R"({"name":"other","source":"other.wsz","outcome":"converted","error":null,"warnings":[],"files":2})";

TEST_P(UpgradedRun, ReplacesOnlyTheFoldersTheEarlierReportNames) {
  const UpgradeCase& c = GetParam();
  TempDir root;
  PutBytes(root / "skin.wsz", ArchiveOf(Sample()));
  PutBytes(root / "other.wsz", ArchiveOf(Sample({"gen.bmp"})));
  const fs::path out = root / "out";
  PutText(out / "skin" / "web" / "old_piece.png", "an earlier picture");
  PutText(out / "skin" / "classic" / "classic.css", "an earlier sheet");
  PutText(out / "skin" / "index.html", "an earlier page");
  PutText(out / "other" / "web" / "old_piece.png", "an earlier picture");
  switch (c.plant) {
    case UpgradeCase::Plant::kNothing:
      break;
    case UpgradeCase::Plant::kFile:
      PutText(out / "skin" / "notes.txt", "someone's notes");
      break;
    case UpgradeCase::Plant::kLinkForWeb:
      fs::rename(out / "skin" / "web", root / "elsewhere");
      fs::create_symlink(root / "elsewhere", out / "skin" / "web");
      break;
  }
  std::string report = "{\"name\":\n" + kEarliestOtherLine + "\nnot json\n";
  for (const std::string& line : c.skin_lines) report += line + "\n";
  PutText(out / "report.jsonl", report);
  const FileTree skin_before = ReadTree(out / "skin");
  fs::create_directories(root / "elsewhere");  // where a planted link leads
  const FileTree elsewhere_before = ReadTree(root / "elsewhere");

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz", "other.wsz"});

  EXPECT_EQ(run.exit_status, c.replaced ? 0 : 1) << run.standard_error;
  const auto records = ReadReport(out);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["outcome"], "converted");  // the line of the oldest format is read
  EXPECT_EQ(records[1]["reused"], false);
  EXPECT_FALSE(fs::exists(out / "other" / "web" / "old_piece.png"));  // the old picture went with its folder
  if (c.replaced) {
    EXPECT_EQ(records[0]["outcome"], "converted") << records[0].dump();
    EXPECT_EQ(records[0]["reused"], false);
    // Both folders as a fresh run writes them, nothing of the earlier ones left.
    TempDir fresh;
    PutBytes(fresh / "skin.wsz", ArchiveOf(Sample()));
    PutBytes(fresh / "other.wsz", ArchiveOf(Sample({"gen.bmp"})));
    ASSERT_EQ(RunSkinsliceBatch(fresh.Path(), {"-q", "-o", "out", "skin.wsz", "other.wsz"}).exit_status, 0);
    EXPECT_TRUE(SameTree(ReadTree(out / "skin"), ReadTree(fresh / "out" / "skin")));
    EXPECT_TRUE(SameTree(ReadTree(out / "other"), ReadTree(fresh / "out" / "other")));
    // A third run keeps what the second wrote.
    ASSERT_EQ(RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz", "other.wsz"}).exit_status, 0);
    EXPECT_EQ(ReadReport(out).at(0)["reused"], true);
  } else {
    EXPECT_EQ(records[0]["outcome"], "failed");
    ASSERT_TRUE(records[0]["error"].is_object()) << records[0].dump();
    EXPECT_EQ(records[0]["error"]["class"], "EOutputFolderError");
    EXPECT_TRUE(SameTree(ReadTree(out / "skin"), skin_before));
  }
  EXPECT_TRUE(SameTree(ReadTree(root / "elsewhere"), elsewhere_before));
}

INSTANTIATE_TEST_SUITE_P(
    Batch, UpgradedRun,
    ::testing::Values(
        UpgradeCase{"as the earlier version left it", {kEarlierSkinLine}, UpgradeCase::Plant::kNothing, true},
        UpgradeCase{"a failed conversion",
                    {R"({"name":"skin","source":"skin.wsz","outcome":"failed","error":{"class":"EBmpFormatError","message":"x","file":"gen.bmp"},"warnings":[],"files":0,"classic_files":0})"},
                    UpgradeCase::Plant::kNothing, true},
        UpgradeCase{"a file more", {kEarlierSkinLine}, UpgradeCase::Plant::kFile, false},
        UpgradeCase{"a link for web", {kEarlierSkinLine}, UpgradeCase::Plant::kLinkForWeb, false},
        UpgradeCase{"not named", {}, UpgradeCase::Plant::kNothing, false},
        UpgradeCase{"another source",
                    {R"({"name":"skin","source":"old/skin.wsz","outcome":"converted","error":null,"warnings":[],"files":3})"},
                    UpgradeCase::Plant::kNothing, false},
        UpgradeCase{"a name with a path",
                    {R"({"name":"./skin","source":"skin.wsz","outcome":"converted","error":null,"warnings":[],"files":3})"},
                    UpgradeCase::Plant::kNothing, false},
        UpgradeCase{"named twice with two sources",
                    {kEarlierSkinLine,
                     R"({"name":"skin","source":"old/skin.wsz","outcome":"converted","error":null,"warnings":[],"files":3})"},
                    UpgradeCase::Plant::kNothing, false},
        UpgradeCase{"not a skin then",
                    {R"({"name":"skin","source":"skin.wsz","outcome":"not a skin","error":null,"warnings":[],"files":0})"},
                    UpgradeCase::Plant::kNothing, false},
        // This version's report names the folders it refused: they stay refused.
        UpgradeCase{"a line of this version",
                    {R"({"name":"skin","source":"skin.wsz","md5":null,"sha256":null,"outcome":"failed","duplicate_of":null,"reused":false,"error":{"class":"EOutputFolderError","message":"x","file":"skin"},"warnings":[],"files":0,"classic_files":0})"},
                    UpgradeCase::Plant::kNothing, false},
        UpgradeCase{"a line that does not read", {"{\"name\":\"skin\",\"source\":\"skin.wsz\",\"outcome\":\"conv"},
                    UpgradeCase::Plant::kNothing, false}),
    CaseName<UpgradeCase>);

// A run stopped while it made a skin's new folder leaves it in the work folder, never in place
// of the skin's folder: the next run takes the old folder for what it is, converts again, and
// clears what the stopped run left, but nothing it did not write.
TEST(BatchSecondRun, RecoversFromWhatAStoppedRunLeft) {
  TempDir root;
  PutBytes(root / "skin.wsz", ArchiveOf(Sample({"gen.bmp", "pledit.txt"})));
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"}).exit_status, 0);
  // The input changed, and a run converting it was stopped before its folder took its place:
  // complete but for skin.json, and an old folder moved aside.
  PutBytes(root / "skin.wsz", ArchiveOf(Sample()));
  const fs::path work = root / "out" / ".skinslice-work";
  WriteSkinFolder(work / "0" / "web", {{"gen_tal.png", Bytes("half")}});
  WriteSkinFolder(work / "7.old" / "web", {{"gen_tal.png", Bytes("old")}});
  PutText(work / "notes.txt", "not the program's");
  const FileTree skin_before = ReadTree(root / "out" / "skin");

  // The old folder is what the first run wrote: a second run sees its skin.json, of other bytes.
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});

  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const Json record = ReadReport(root / "out").at(0);
  EXPECT_EQ(record["reused"], false);
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, root / "out", Sample()));
  EXPECT_NE(ReadTree(root / "out" / "skin"), skin_before);
  EXPECT_EQ(NamesIn(work), std::set<std::string>{"notes.txt"});
  // A third run keeps it, and then the work folder is empty and gone.
  fs::remove(work / "notes.txt");
  const RunResult third = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});
  ASSERT_EQ(third.exit_status, 0) << third.standard_error;
  EXPECT_EQ(ReadReport(root / "out").at(0)["reused"], true);
  EXPECT_FALSE(fs::exists(work));
}

// ---------------------------------------------------------------------------------------------
// The gallery's data: file names, not the paths inputs were given by; report.jsonl keeps them.

TEST(BatchGalleryData, HoldsFileNamesNotPaths) {
  TempDir root;
  PutBytes(root / "deep" / "down" / "skin.wsz", ArchiveOf(Sample()));
  PutBytes(root / "deep" / "down" / "broken.wsz", RandomBytes(300, 5));
  WriteSkinFolder(root / "deep" / "folder", Sample({"pledit.txt"}));
  const std::string absolute = (root / "deep" / "down" / "broken.wsz").string();
  const RunResult run =
      RunSkinsliceBatch(root.Path(), {"-q", "--gallery", "-o", "out", "deep/down/skin.wsz", absolute, "deep/folder/"});
  EXPECT_EQ(run.exit_status, 1) << run.standard_error;
  const auto records = ReadReport(root / "out");
  const auto gallery = GalleryData(root / "out");
  ASSERT_EQ(records.size(), 3u);
  ASSERT_EQ(gallery.size(), 3u);
  EXPECT_EQ(records[0]["source"], "deep/down/skin.wsz");
  EXPECT_EQ(records[1]["source"], absolute);
  EXPECT_EQ(records[2]["source"], "deep/folder/");
  EXPECT_EQ(gallery[0]["source"], "skin.wsz");
  EXPECT_EQ(gallery[1]["source"], "broken.wsz");
  EXPECT_EQ(gallery[2]["source"], "folder");
  // The error names the file, not where it was found.
  EXPECT_NE(records[1]["error"]["message"].get<std::string>().find(absolute), std::string::npos);
  EXPECT_EQ(gallery[1]["error"]["file"], "broken.wsz");
  EXPECT_EQ(gallery[1]["error"]["message"], "Cannot read archive \"broken.wsz\". Unrecognized archive format");
  const std::string data = ReadGalleryData(root / "out").text;
  EXPECT_EQ(data.find(root.Path().string()), std::string::npos);
  EXPECT_EQ(data.find("deep/"), std::string::npos);
}

}  // namespace
}  // namespace skinslice::test::batch_collections_test
