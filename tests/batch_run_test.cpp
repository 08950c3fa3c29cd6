// skinslice-batch as a whole: which skins it finds in folders and collections, the names of
// their output folders, the same output whatever the number of workers, what it refuses in
// OUTDIR, the rights of its folders, an interrupted run, its exit statuses and options, the
// progress line on a terminal, and the warnings in its report.
// Converted skins are compared byte for byte with what skinslice writes for the same files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/batch/batch_fixtures.h"
#include "support/batch/terminal_run.h"
#include "support/batch/zip_builder.h"
#include "support/bmp_writer.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_run_test {
namespace {

namespace fs = std::filesystem;

// What a record must say of one skin.
struct ExpectedSkin {
  std::string name;
  std::string source;
  std::string outcome;
  SkinFiles files;          // converted: the files skinslice is run on for the oracle
  std::string error_class = "";  // failed: the class, when the case says
};

// The records, in order, against the expected skins; a converted one against the oracle, and
// OUTDIR holding the report, the module's assets/ and exactly the folders of the skins that were not "not a skin"
// and whose archive could be read.
void ExpectRecords(const fs::path& outdir, const std::vector<ExpectedSkin>& expected) {
  const auto records = ReadReport(outdir);
  ASSERT_EQ(records.size(), expected.size());
  std::set<std::string> folders{"report.jsonl", "assets"};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(records[i]["name"], expected[i].name);
    EXPECT_EQ(records[i]["source"], expected[i].source);
    EXPECT_EQ(records[i]["outcome"], expected[i].outcome) << records[i].dump();
    if (expected[i].outcome == "converted") {
      EXPECT_TRUE(ConvertedAsSkinsliceDoes(records[i], outdir, expected[i].files));
    }
    if (!expected[i].error_class.empty()) {
      EXPECT_EQ(records[i]["error"].value("class", ""), expected[i].error_class) << records[i].dump();
    }
    if (expected[i].outcome != "not a skin" && expected[i].outcome != "duplicate" &&
        expected[i].error_class != "EArchiveError") {
      folders.insert(expected[i].name);
    }
  }
  // The work folder goes at the end of a run, but stays after a run that was killed.
  std::set<std::string> names = NamesIn(outdir);
  names.erase(".skinslice-work");
  EXPECT_EQ(names, folders);
}

// ---------------------------------------------------------------------------------------------
// Skin folders and collections.

// coll/
//   BROKEN.WSZ            not a zip, known by its extension in another case: fails
//   a.wsz                 the sample skin
//   b skin/               a skin folder, names in upper case
//   empty/                nothing
//   emptyzip              an empty zip archive (its end record alone), known by its content
//   nested/c.wsz          gen.bmp and pledit.txt only          (-r)
//   nested/deeper/d skin/ a skin folder of pledit.txt alone     (-r)
//   nested/up             a link back to coll                   (-r must not go round)
//   noext                 an archive known by its content: avs.bmp and pledit.txt
//   notes.txt             not an archive
//   other.zip             an archive without input names
void MakeCollection(const fs::path& root) {
  const fs::path coll = root / "coll";
  fs::create_directories(coll / "empty");
  fs::create_directories(coll / "nested" / "deeper");
  WriteBytes(coll / "BROKEN.WSZ", RandomBytes(300));
  WriteBytes(coll / "a.wsz", ArchiveOf(Sample()));
  WriteBytes(coll / "emptyzip", EmptyZip());
  fs::create_directory_symlink("..", coll / "nested" / "up");
  fs::create_directories(coll / "b skin");
  for (const auto& [name, bytes] : Sample()) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    WriteBytes(coll / "b skin" / upper, bytes);
  }
  WriteBytes(coll / "nested" / "c.wsz", ArchiveOf(Sample({"gen.bmp", "pledit.txt"})));
  WriteSkinFolder(coll / "nested" / "deeper" / "d skin", Sample({"pledit.txt"}));
  WriteBytes(coll / "noext", ArchiveOf(Sample({"avs.bmp", "pledit.txt"}), ""));
  WriteText(coll / "notes.txt", "not a skin");
  WriteBytes(coll / "other.zip", WriteZipWithLibarchive({{"readme.txt", Bytes("hello")}}));
}

struct InputsCase {
  std::string name;
  std::vector<std::string> args;
  int status;
  // Made when the case runs: ctest starts this program once per test, and every start builds
  // the whole table (each expected skin holds a copy of the sample's files).
  std::function<std::vector<ExpectedSkin>()> skins;
};

void PrintTo(const InputsCase& c, std::ostream* os) { *os << c.name; }

std::vector<InputsCase> InputsCases() {
  const auto a = [] { return ExpectedSkin{"a", "coll/a.wsz", "converted", Sample()}; };
  const auto b = [] { return ExpectedSkin{"b skin", "coll/b skin", "converted", Sample()}; };
  const auto c = [] { return ExpectedSkin{"c", "coll/nested/c.wsz", "converted", Sample({"gen.bmp", "pledit.txt"})}; };
  const auto d = [] {
    return ExpectedSkin{"d skin", "coll/nested/deeper/d skin", "converted", Sample({"pledit.txt"})};
  };
  const auto noext = [] { return ExpectedSkin{"noext", "coll/noext", "converted", Sample({"avs.bmp", "pledit.txt"})}; };
  const auto other = [] { return ExpectedSkin{"other", "coll/other.zip", "not a skin", {}}; };
  const auto broken = [] { return ExpectedSkin{"BROKEN", "coll/BROKEN.WSZ", "failed", {}, "EArchiveError"}; };
  const auto emptyzip = [] { return ExpectedSkin{"emptyzip", "coll/emptyzip", "not a skin", {}}; };
  using Skins = std::vector<ExpectedSkin>;
  return {
      {"a skin folder", {"coll/b skin"}, 0, [=] { return Skins{b()}; }},
      {"a skin folder given with a slash", {"coll/b skin/"}, 0,
       [] { return Skins{{"b skin", "coll/b skin/", "converted", Sample()}}; }},
      {"a collection, one level", {"coll"}, 1, [=] { return Skins{broken(), a(), b(), emptyzip(), noext(), other()}; }},
      {"a collection given with a slash", {"coll/"}, 1,
       [=] { return Skins{broken(), a(), b(), emptyzip(), noext(), other()}; }},
      // Each skin once, though nested/up leads back to the top.
      {"a collection, every level", {"-r", "coll"}, 1,
       [=] { return Skins{broken(), a(), b(), emptyzip(), c(), d(), noext(), other()}; }},
      {"a collection holding one skin folder", {"coll/nested/deeper"}, 0,
       [] { return Skins{{"d skin", "coll/nested/deeper/d skin", "converted", Sample({"pledit.txt"})}}; }},
      {"inputs in the order given", {"coll/nested/c.wsz", "coll/a.wsz", "coll/empty"}, 0,
       [=] { return Skins{c(), a()}; }},
  };
}

class FoundInputs : public ::testing::TestWithParam<InputsCase> {};

TEST_P(FoundInputs, AreConvertedInOrderAsSkinsliceWould) {
  const InputsCase& c = GetParam();
  TempDir root;
  MakeCollection(root.Path());
  std::vector<std::string> args{"-q", "-o", "out"};
  args.insert(args.end(), c.args.begin(), c.args.end());

  const RunResult run = RunSkinsliceBatch(root.Path(), args);

  EXPECT_EQ(run.exit_status, c.status) << run.standard_error;
  ExpectRecords(root / "out", c.skins());
}

INSTANTIATE_TEST_SUITE_P(Batch, FoundInputs, ::testing::ValuesIn(InputsCases()),
                         CaseName<InputsCase>);

// Names taken twice, ignoring case, get -2, -3 in input order; unsafe names are made safe, and
// the report's own name is taken.
TEST(BatchNames, ClashesAndUnsafeNamesGetNamesOfTheirOwn) {
  TempDir root;
  struct Input {
    std::string path;
    SkinFiles files;
    std::string name;
  };
  const std::vector<Input> inputs = {
      {"x/skin.wsz", Sample(), "skin"},
      {"y/skin.wsz", Sample({"gen.bmp", "pledit.txt"}), "skin-2"},
      {"z/SKIN.zip", Sample({"avs.bmp", "pledit.txt"}), "SKIN-3"},
      {"w/skin", Sample({"pledit.txt"}), "skin-4"},
      {"x/skin-2.wsz", Sample({"mb.bmp", "pledit.txt"}), "skin-2-2"},
      {"x/report.jsonl.wsz", Sample({"video.bmp"}), "report.jsonl-2"},
      {"x/-rf.wsz", Sample({"pledit.bmp"}), "_-rf"},
      {"x/.wsz", Sample({"gen.bmp"}), ".wsz"},
  };
  std::vector<std::string> args{"-q", "-o", "out"};
  std::vector<ExpectedSkin> expected;
  for (const Input& input : inputs) {
    fs::create_directories((root / input.path).parent_path());
    if (input.path.ends_with("skin")) {
      WriteSkinFolder(root / input.path, input.files);
    } else {
      WriteBytes(root / input.path, ArchiveOf(input.files));
    }
    args.push_back(input.path);
    expected.push_back({input.name, input.path, "converted", input.files});
  }

  const RunResult run = RunSkinsliceBatch(root.Path(), args);

  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  ExpectRecords(root / "out", expected);
}

// A skin folder given with or without a trailing "/": a message names its files with one "/"
// between the folder and the name. gen.bmp is a link to nothing, so it is found but cannot be
// opened.
TEST(BatchFolderMessages, NameTheFileWithOneSeparator) {
  for (const std::string given : {"d", "d/"}) {
    SCOPED_TRACE(given);
    TempDir root;
    WriteSkinFolder(root / "d", Sample({"pledit.txt"}));
    fs::create_symlink("missing.bmp", root / "d" / "gen.bmp");

    const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", given});

    EXPECT_EQ(run.exit_status, 1) << run.standard_error;
    const auto records = ReadReport(root / "out");
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0]["error"].is_object()) << records[0].dump();
    EXPECT_EQ(records[0]["error"]["class"], "EFOpenError");
    const std::string path = (fs::canonical(root.Path()) / "d" / "gen.bmp").string();
    EXPECT_EQ(records[0]["error"]["message"], "Cannot open file \"" + path + "\". No such file or directory");
  }
}

// ---------------------------------------------------------------------------------------------
// One worker or two: the same folders, files, bytes and report.

TEST(BatchJobs, OneWorkerAndTwoWriteTheSameTree) {
  TempDir inputs;
  const fs::path coll = inputs / "coll";
  fs::create_directories(coll);
  WriteBytes(coll / "01.wsz", ArchiveOf(Sample()));
  WriteSkinFolder(coll / "02", Sample({"gen.bmp", "pledit.txt"}));
  WriteBytes(coll / "03.wsz", RandomBytes(1000));  // fails
  WriteBytes(coll / "04.zip", WriteZipWithLibarchive({{"a.txt", Bytes("a")}}));  // not a skin
  WriteSkinFolder(coll / "05", {{"gen.bmp", Bytes("not a bitmap")}, {"pledit.txt", Sample().at("pledit.txt")}});
  WriteSkinFolder(coll / "06", Sample({"avs.bmp"}));
  WriteBytes(coll / "07.wsz", ArchiveOf(Sample({"video.bmp", "mb.bmp", "pledit.bmp"})));
  WriteSkinFolder(coll / "08", Sample({"pledit.txt"}));  // warns
  WriteBytes(coll / "09.wsz", ArchiveOf(Sample()));

  FileTree trees[2];
  for (const int jobs : {1, 2}) {
    TempDir work;
    const RunResult run =
        RunSkinsliceBatch(work.Path(), {"-q", "-j", std::to_string(jobs), "-o", "out", coll.string()});
    EXPECT_EQ(run.exit_status, 1) << run.standard_error;
    trees[jobs - 1] = ReadTree(work / "out");
  }
  EXPECT_TRUE(SameTree(trees[1], trees[0]));
  EXPECT_EQ(trees[0].count("05/web/"), 1u);  // the failed conversion's folder is there in both
  EXPECT_EQ(std::count(trees[0]["report.jsonl"].begin(), trees[0]["report.jsonl"].end(), '\n'), 9);
}

// ---------------------------------------------------------------------------------------------
// OUTDIR that cannot be made or written: status 2, a message that names the path, no skin read.

enum class AtReport { kNothing, kFolder, kLink };

struct OutdirCase {
  std::string name;
  std::string outdir;  // relative to the scratch folder, which holds "file" (a file)
  std::string named;   // the path the message names
  AtReport at_report;  // what stands at OUTDIR/report.jsonl before the run; a link points to "file"
};

void PrintTo(const OutdirCase& c, std::ostream* os) { *os << c.name; }

class UnwritableOutdir : public ::testing::TestWithParam<OutdirCase> {};

TEST_P(UnwritableOutdir, EndsWithStatusTwoNamingIt) {
  const OutdirCase& c = GetParam();
  TempDir root;
  WriteText(root / "file", "a file");
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample()));
  if (c.at_report == AtReport::kFolder) fs::create_directories(root / c.outdir / "report.jsonl");
  if (c.at_report == AtReport::kLink) {
    fs::create_directories(root / c.outdir);
    fs::create_symlink(root / "file", root / c.outdir / "report.jsonl");
  }
  // The whole scratch folder, and so the link's target, stays as it was.
  const FileTree before = ReadTree(root.Path());

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-o", c.outdir, "skin.wsz"});

  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.standard_error.find("\"" + c.named + "\""), std::string::npos) << run.standard_error;
  EXPECT_TRUE(SameTree(ReadTree(root.Path()), before));
}

INSTANTIATE_TEST_SUITE_P(Batch, UnwritableOutdir,
                         ::testing::Values(
                             OutdirCase{"OUTDIR is a file", "file", "file", AtReport::kNothing},
                             OutdirCase{"OUTDIR below a file", "file/out", "file/out", AtReport::kNothing},
                             OutdirCase{"its report is a folder", "out", "out/report.jsonl", AtReport::kFolder},
                             OutdirCase{"its report is a link", "out", "out/report.jsonl", AtReport::kLink},
                             OutdirCase{"OUTDIR given with a slash", "out/", "out/report.jsonl", AtReport::kFolder}),
                         CaseName<OutdirCase>);

// A report left by an earlier, longer run is replaced whole: only this run's lines remain.
TEST(BatchReport, AnOlderLongerReportIsReplacedWhole) {
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample()));
  std::string older;
  for (int i = 0; i < 50; ++i) {
    older += R"({"name":"older-)" + std::to_string(i) +
             R"(","source":"old.wsz","outcome":"not a skin","error":null,"warnings":[],"files":0})" + "\n";
  }
  fs::create_directories(root / "out");
  WriteText(root / "out" / "report.jsonl", older);

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});

  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  ExpectRecords(root / "out", {{"skin", "skin.wsz", "converted", Sample()}});
}

// ---------------------------------------------------------------------------------------------
// Links in OUTDIR: never followed. A skin's folder is made anew and takes the place of the old
// one, so a link planted in a folder of an earlier run goes with that folder, and its target
// stays as it was; a link in a folder this program did not write, or in place of the skin's
// folder, fails the skin before anything is written.

struct LinkCase {
  std::string name;
  std::string link;       // below OUTDIR
  bool target_is_folder;  // else a file
  bool in_earlier_run;    // planted in the folder of an earlier run (else in a folder of nobody's)
  bool refused = !in_earlier_run;  // else the skin's folder is replaced, link and all
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkInOutdir : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkInOutdir, IsNeverFollowedAndItsTargetUntouched) {
  const LinkCase& c = GetParam();
  TempDir root;
  WriteSkinFolder(root / "skin", Sample());
  const fs::path target = root / "target";
  if (c.target_is_folder) {
    fs::create_directories(target);
  } else {
    WriteText(target, "the link's target");
  }
  if (c.in_earlier_run) {
    // An earlier run converted another skin under the same name.
    WriteSkinFolder(root / "earlier" / "skin", Sample({"pledit.txt"}));
    ASSERT_EQ(RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "earlier/skin"}).exit_status, 0);
  }
  const fs::path link = root / "out" / c.link;
  fs::create_directories(link.parent_path());
  fs::remove_all(link);
  fs::create_symlink(target, link);
  const FileTree target_before = c.target_is_folder ? ReadTree(target) : FileTree{{"", ReadBytes(target)}};

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin"});

  EXPECT_TRUE(SameTree(c.target_is_folder ? ReadTree(target) : FileTree{{"", ReadBytes(target)}}, target_before));
  const auto records = ReadReport(root / "out");
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  if (!c.refused) {
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link)));
    ExpectRecords(root / "out", {{"skin", "skin", "converted", Sample()}});
    return;
  }
  EXPECT_EQ(run.exit_status, 1) << run.standard_error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(record["outcome"], "failed");
  ASSERT_TRUE(record["error"].is_object()) << record.dump();
  EXPECT_EQ(record["error"]["class"], "EOutputFolderError");
  EXPECT_NE(record["error"]["message"].get<std::string>().find("\"out/skin\""), std::string::npos) << record.dump();
  EXPECT_EQ(record["files"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Batch, LinkInOutdir,
    ::testing::Values(
        LinkCase{"a PNG name in web", "skin/web/gen_tal.png", false, false},
        LinkCase{"the last PNG name in web", "skin/web/avs_br.png", false, false},
        LinkCase{"the stylesheet name in web", "skin/web/pledit.css", false, false},
        LinkCase{"web", "skin/web", true, false},
        LinkCase{"the skin's folder", "skin", true, false},
        LinkCase{"a PNG name in an earlier run's web", "skin/web/gen_tal.png", false, true},
        LinkCase{"the stylesheet name in an earlier run's web", "skin/web/pledit.css", false, true},
        LinkCase{"an earlier run's web", "skin/web", true, true},
        LinkCase{"an earlier run's classic", "skin/classic", true, true},
        // Its skin.json, not to be read through a link, no longer says the folder is the program's.
        LinkCase{"an earlier run's skin.json", "skin/skin.json", false, true, true}),
    CaseName<LinkCase>);

// ---------------------------------------------------------------------------------------------
// OUTDIR/<name>/ and its web/ are made with the rights the umask leaves, as skinslice makes web/.

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class FolderModes : public ::testing::TestWithParam<mode_t> {};

TEST_P(FolderModes, FollowTheUmaskAsSkinslicesWebDoes) {
  const mode_t mask = GetParam();
  TempDir root;
  WriteSkinFolder(root / "skin", Sample());
  WriteSkinFolder(root / "single", Sample());
  const ScopedUmask scoped(mask);  // the programs started here inherit it

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin"});
  const RunResult single = RunSkinslice(root / "single");

  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(single.exit_status, 0) << single.standard_error;
  const mode_t expected = 0777 & ~mask;
  EXPECT_EQ(ModeOf(root / "single" / "web"), expected);
  EXPECT_EQ(ModeOf(root / "out" / "skin"), expected);
  EXPECT_EQ(ModeOf(root / "out" / "skin" / "web"), expected);
}

INSTANTIATE_TEST_SUITE_P(Batch, FolderModes, ::testing::Values(mode_t{022}, mode_t{077}, mode_t{002}),
                         [](const ::testing::TestParamInfo<mode_t>& param_info) {
                           const mode_t mask = param_info.param;
                           return "umask0" + std::to_string(mask >> 3) + std::to_string(mask & 7);
                         });

// ---------------------------------------------------------------------------------------------
// SIGINT or SIGTERM in the middle of a big collection: the skins being converted finish, no new
// one starts, the report holds whole lines for exactly the skins that have folders, each
// complete.

class BatchInterrupt : public ::testing::TestWithParam<int> {};

// name with the letters of its stem in upper case where the bits of variant, from bit first on,
// are set; first moves past its letters.
std::string CaseVariant(const std::string& name, unsigned variant, unsigned& first) {
  std::string varied = name;
  for (size_t i = 0; i < varied.size() && varied[i] != '.'; ++i) {
    if (std::isalpha(static_cast<unsigned char>(varied[i])) == 0) continue;
    if (first < 32 && (variant >> first & 1) != 0) varied[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(varied[i])));
    ++first;
  }
  return varied;
}

TEST_P(BatchInterrupt, LeavesAValidReportAndCompleteSkinsThatTheNextRunKeeps) {
  constexpr int kSkins = 500;
  TempDir root;
  WriteSkinFolder(root / "files", Sample());
  // Hard links: a big collection that takes no room. Each skin folder spells its names in its own
  // letter case, so that no two are duplicates.
  for (int i = 0; i < kSkins; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "skin%04d", i);
    fs::create_directories(root / "coll" / name);
    unsigned bit = 0;
    for (const auto& [file, bytes] : Sample()) {
      fs::create_hard_link(root / "files" / file, root / "coll" / name / CaseVariant(file, static_cast<unsigned>(i), bit));
    }
  }
  StartedProgram batch(SkinsliceBatchExecutable(), root.Path(), {"-j", "2", "-o", "out", "coll"});
  const fs::path report = root / "out" / "report.jsonl";
  // Polls, without timing anything, for the first complete line.
  while (!batch.HasEnded() && (!fs::exists(report) || ReadText(report).find('\n') == std::string::npos)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  batch.Signal(GetParam());
  const RunResult run = batch.Wait();

  EXPECT_EQ(run.end_signal, 0);
  EXPECT_EQ(run.exit_status, 130) << run.standard_error;
  EXPECT_NE(run.standard_error.find("interrupted"), std::string::npos) << run.standard_error;
  const auto records = ReadReport(root / "out");
  ASSERT_GE(records.size(), 1u);
  EXPECT_LT(records.size(), static_cast<size_t>(kSkins));
  std::vector<ExpectedSkin> expected;
  for (size_t i = 0; i < records.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "skin%04zu", i);
    expected.push_back({name, "coll/" + std::string(name), "converted", Sample()});
  }
  ExpectRecords(root / "out", expected);

  // The next run keeps what the stopped one finished and converts the rest; given the finished
  // skins and two more, so that it does not convert the whole collection.
  const size_t finished = records.size();
  const size_t given = std::min(finished + 2, static_cast<size_t>(kSkins));
  std::vector<std::string> arguments = {"-q", "-j", "2", "-o", "out"};
  for (size_t i = 0; i < given; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "coll/skin%04zu", i);
    arguments.push_back(name);
  }
  const RunResult next = RunSkinsliceBatch(root.Path(), arguments);
  EXPECT_EQ(next.exit_status, 0) << next.standard_error;
  const auto all = ReadReport(root / "out");
  ASSERT_EQ(all.size(), given);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]["outcome"], "converted") << all[i].dump();
    EXPECT_EQ(all[i]["reused"], i < finished) << all[i].dump();
  }
  EXPECT_FALSE(fs::exists(root / "out" / ".skinslice-work"));
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchInterrupt, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return std::string(param_info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// A second SIGINT while a started skin is still being converted ends the process at once. The
// skin is an archive that never arrives: a named pipe this test holds open and never writes to.
TEST(BatchInterruptTwice, EndsTheProcessAtOnce) {
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample()));
  const fs::path pipe = root / "pipe.wsz";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  StartedProgram batch(SkinsliceBatchExecutable(), root.Path(), {"-q", "-j", "1", "-o", "out", "skin.wsz", "pipe.wsz"});
  const fs::path report = root / "out" / "report.jsonl";
  // Waits (a hang guard only, never a measure) until the first skin is in the report and the
  // batch has opened the pipe, which a writer can then open too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int writer = -1;
  while (!batch.HasEnded() && std::chrono::steady_clock::now() < deadline) {
    if (writer < 0) writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0 && fs::exists(report) && ReadText(report).find('\n') != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(writer, 0) << "the batch never opened the pipe";
  // The first SIGINT leaves the pipe's skin to finish, which it cannot; any later one must end it.
  batch.Signal(SIGINT);
  while (!batch.HasEnded() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    batch.Signal(SIGINT);
  }
  const bool ended = batch.HasEnded();
  ::close(writer);
  ASSERT_TRUE(ended) << "further SIGINTs did not end the batch";
  const RunResult run = batch.Wait();

  EXPECT_EQ(run.end_signal, SIGINT) << run.exit_status << " " << run.standard_error;
  ExpectRecords(root / "out", {{"skin", "skin.wsz", "converted", Sample()}});
}

// ---------------------------------------------------------------------------------------------
// Exit statuses and options.

struct StatusCase {
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string stdout_part;  // part of what it prints on standard output
  bool outdir_made;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, TellsWhatBecameOfTheRun) {
  const StatusCase& c = GetParam();
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample()));
  WriteBytes(root / "other.wsz", WriteZipWithLibarchive({{"readme.txt", Bytes("hello")}}));
  WriteBytes(root / "random.wsz", RandomBytes(512));

  const RunResult run = RunSkinsliceBatch(root.Path(), c.args);

  EXPECT_EQ(run.exit_status, c.status) << run.standard_error;
  EXPECT_NE(run.standard_output.find(c.stdout_part), std::string::npos) << run.standard_output;
  EXPECT_EQ(fs::exists(root / "out"), c.outdir_made);
  if (c.status == 2) {
    EXPECT_FALSE(run.standard_error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, ExitStatus,
    ::testing::Values(StatusCase{"all converted", {"-o", "out", "skin.wsz"}, 0, "", true},
                      StatusCase{"one not a skin", {"-o", "out", "skin.wsz", "other.wsz"}, 1, "", true},
                      StatusCase{"one failed", {"-o", "out", "random.wsz", "skin.wsz"}, 1, "", true},
                      StatusCase{"one missing", {"-o", "out", "skin.wsz", "missing.wsz"}, 1, "", true},
                      StatusCase{"help", {"--help"}, 0, "OUTDIR", false},
                      StatusCase{"help among others", {"-o", "out", "-h", "skin.wsz"}, 0, "OUTDIR", false},
                      StatusCase{"version", {"-V"}, 0, "skinslice-batch", false},
                      StatusCase{"an unknown option", {"--frobnicate", "-o", "out", "skin.wsz"}, 2, "", false},
                      StatusCase{"no OUTDIR", {"skin.wsz"}, 2, "", false},
                      StatusCase{"no input", {"-o", "out"}, 2, "", false},
                      StatusCase{"no workers", {"-j", "0", "-o", "out", "skin.wsz"}, 2, "", false},
                      StatusCase{"workers not a number", {"-j", "two", "-o", "out", "skin.wsz"}, 2, "", false}),
    CaseName<StatusCase>);

// The summary on standard error unless -q; never anything on standard output.
TEST(BatchSummary, CountsTheOutcomesUnlessQuiet) {
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample()));
  WriteBytes(root / "other.wsz", WriteZipWithLibarchive({{"readme.txt", Bytes("hello")}}));
  WriteBytes(root / "random.wsz", RandomBytes(512));
  const std::vector<std::string> inputs{"skin.wsz", "other.wsz", "random.wsz", "skin.wsz"};

  std::vector<std::string> args{"-o", "out"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const RunResult loud = RunSkinsliceBatch(root.Path(), args);
  EXPECT_EQ(loud.standard_output, "");
  EXPECT_TRUE(loud.standard_error.starts_with("4 skins: 1 converted, 1 duplicate, 1 failed, 1 not a skin, in "))
      << loud.standard_error;

  args.insert(args.begin(), "-q");
  args[2] = "out-quiet";
  const RunResult quiet = RunSkinsliceBatch(root.Path(), args);
  EXPECT_EQ(quiet.exit_status, 1);
  EXPECT_EQ(quiet.standard_output, "");
  EXPECT_EQ(quiet.standard_error, "");
}

// The progress line follows standard error alone: drawn in place (a carriage return, the line,
// the rest of the terminal line erased) when standard error is a terminal, and never when only
// standard output is one. The summary goes to standard error either way, unless -q.
struct TerminalCase {
  std::string name;
  TerminalStream on_terminal;
  bool quiet;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class ProgressOnTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(ProgressOnTerminal, IsShownOnlyWhenStandardErrorIsOne) {
  const TerminalCase& c = GetParam();
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample()));
  WriteSkinFolder(root / "folder", Sample({"avs.bmp", "pledit.txt"}));
  std::vector<std::string> args{"-o", "out", "skin.wsz", "folder"};
  if (c.quiet) args.insert(args.begin(), "-q");

  const TerminalRun run = RunOnTerminal(SkinsliceBatchExecutable(), root.Path(), args, c.on_terminal);

  EXPECT_EQ(run.exit_status, 0) << run.terminal << run.other;
  const std::string summary = "2 skins: 2 converted, 0 duplicates, 0 failed, 0 not skins, in ";
  const std::string& standard_error = c.on_terminal == TerminalStream::kStandardError ? run.terminal : run.other;
  const std::string& standard_output = c.on_terminal == TerminalStream::kStandardError ? run.other : run.terminal;
  EXPECT_EQ(standard_output, "");
  if (c.quiet) {
    EXPECT_EQ(standard_error, "");
  } else if (c.on_terminal == TerminalStream::kStandardError) {
    // At least one progress line, then the line cleared, then the summary.
    size_t progress = std::string::npos;
    for (const char* line : {"\r0/2 skins", "\r1/2 skins", "\r2/2 skins"}) {
      progress = std::min(progress, standard_error.find(line));
    }
    const size_t cleared = standard_error.rfind("\r\x1b[K");
    const size_t at_summary = standard_error.find(summary);
    EXPECT_NE(progress, std::string::npos) << standard_error;
    EXPECT_NE(at_summary, std::string::npos) << standard_error;
    EXPECT_LT(progress, cleared);
    EXPECT_EQ(cleared + 4, at_summary);
  } else {
    EXPECT_TRUE(standard_error.starts_with(summary)) << standard_error;
    EXPECT_EQ(standard_error.find_first_of("\r\x1b"), std::string::npos) << standard_error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, ProgressOnTerminal,
    ::testing::Values(TerminalCase{"standard error on a terminal", TerminalStream::kStandardError, false},
                      TerminalCase{"standard output on a terminal", TerminalStream::kStandardOutput, false},
                      TerminalCase{"standard error on a terminal, quiet", TerminalStream::kStandardError, true}),
    CaseName<TerminalCase>);

// ---------------------------------------------------------------------------------------------
// Warnings: a collection in which each skin provokes one warning code, reported for it alone.

struct WarningCase {
  std::string code;
  SkinFiles files;
  std::string file;  // the input the warning is about
  size_t count;      // how many times the code is reported
};

std::vector<WarningCase> WarningCases() {
  const auto& sample = SampleSkin();
  auto short_gen = sample.at("gen.bmp");
  short_gen.resize(short_gen.size() * 2 / 3);
  const BmpPicture small{20, 20, std::vector<uint32_t>(400, 0x00336699)};
  const BmpPicture plain_gen{194, 109, std::vector<uint32_t>(194 * 109, 0x00808080)};
  const auto avs = sample.at("avs.bmp");
  return {
      {"no-sheet", {{"pledit.txt", sample.at("pledit.txt")}}, "", 1},
      {"short-pixel-data", {{"gen.bmp", short_gen}}, "gen.bmp", 1},
      {"sheet-smaller-than-layout", {{"avs.bmp", WriteBmp(small)}}, "avs.bmp", 1},
      // Both letter rows: no separator anywhere in a sheet of one colour.
      {"zero-width-letters", {{"gen.bmp", WriteBmp(plain_gen)}}, "gen.bmp", 2},
      {"byte-order-mark-hides-text",
       {{"avs.bmp", avs}, {"pledit.txt", Bytes("\xEF\xBB\xBF[Text]\r\nNormal=#00FF00\r\n")}},
       "pledit.txt",
       1},
      {"value-left-out", {{"avs.bmp", avs}, {"pledit.txt", Bytes("[Text]\r\nNormal=#00FF00\r\nFont=Sans}\r\n")}},
       "pledit.txt",
       1},
  };
}

TEST(BatchWarnings, EachSkinReportsExactlyTheCodeItProvokes) {
  TempDir root;
  const auto cases = WarningCases();
  for (const WarningCase& c : cases) WriteSkinFolder(root / "coll" / c.code, c.files);

  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "coll"});

  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  const auto records = ReadReport(root / "out");
  ASSERT_EQ(records.size(), cases.size());
  for (const auto& record : records) {
    const std::string name = record["name"];
    SCOPED_TRACE(name);
    const auto c = std::find_if(cases.begin(), cases.end(), [&](const WarningCase& w) { return w.code == name; });
    ASSERT_NE(c, cases.end());
    EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, root / "out", c->files));
    EXPECT_EQ(WarningCodes(record), std::vector<std::string>(c->count, c->code)) << record["warnings"].dump();
    for (const auto& warning : record["warnings"]) {
      EXPECT_EQ(warning["file"], c->file);
      EXPECT_FALSE(warning["message"].get<std::string>().empty());
    }
  }
}

}  // namespace
}  // namespace skinslice::test::batch_run_test
