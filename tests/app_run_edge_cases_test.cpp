// The run as a user sees it, over skins that are incomplete, odd or broken: which files it
// writes, what it prints and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <functional>
#include <set>

#include "support/png_decode.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::app_run_edge_cases_test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<uint8_t>>;

std::set<std::string> Names(const Files& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

std::set<std::string> PiecesOf(std::initializer_list<const char*> stems) {
  std::set<std::string> names;
  for (const char* stem : stems) {
    for (const std::string& name : PieceFileNames(stem)) names.insert(name);
  }
  return names;
}

std::set<std::string> GenLetterFiles() {
  std::set<std::string> names = {"gen_l.css"};
  for (const char* row_name : {"gen_la", "gen_li"}) {
    for (const std::string& name : LetterFileNames(row_name)) names.insert(name);
  }
  return names;
}

std::set<std::string> Union(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

const std::vector<uint8_t> kOldBytes = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};

std::set<std::string> AllSampleFiles() {
  return Union(Union(PiecesOf({"gen", "pledit", "video", "mb", "avs"}), GenLetterFiles()), {"pledit.css"});
}

// A run of the sample skin as shipped must have written exactly these files and bytes.
void ExpectSameAsPlainSampleRun(const Files& written, const char* what) {
  TempDir plain;
  CopySampleSkin(plain.Path());
  ASSERT_EQ(RunSkinslice(plain.Path()).exit_status, 0);
  EXPECT_TRUE(ReadOutputFiles(plain.Path()) == written) << what;
}

std::string UpperCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

struct RunCase {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;
  std::vector<std::string> args;
  int status;
  const char* error_class;    // of the error report; empty: nothing on standard error
  const char* error_message;  // second line of the report; "<dir>" stands for the skin's folder
  std::set<std::string> files;  // exactly what web/ holds afterwards
  std::function<void(const fs::path& dir, const Files& written)> check;  // more checks, may be empty
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

const RunCase kRunCases[] = {
    {"OnlyMbSheet",
     [](const fs::path& dir) { CopySampleSkin(dir, {"mb.bmp"}); },
     {}, 0, "", "", Union(PiecesOf({"mb"}), {"pledit.css"}), {}},
    {"GenSheetIsADirectory",
     [](const fs::path& dir) {
       fs::create_directory(dir / "gen.bmp");
       CopySampleSkin(dir, {"avs.bmp"});
     },
     {}, 0, "", "", Union(PiecesOf({"avs"}), {"pledit.css"}), {}},
    {"OtherFilesInWebStay",
     [](const fs::path& dir) {
       CopySampleSkin(dir, {"gen.bmp"});
       fs::create_directory(dir / "web");
       WriteBytes(dir / "web" / "notes.txt", kOldBytes);
       WriteBytes(dir / "web" / "video_tal.png", kOldBytes);  // from a sheet that is gone now
       WriteBytes(dir / "web" / "gen_tal.png", kOldBytes);    // replaced
     },
     {}, 0, "", "", Union(Union(PiecesOf({"gen"}), GenLetterFiles()), {"pledit.css", "notes.txt", "video_tal.png"}),
     [](const fs::path& dir, const Files& written) {
       EXPECT_EQ(written.at("notes.txt"), kOldBytes);
       EXPECT_EQ(written.at("video_tal.png"), kOldBytes);
       EXPECT_EQ(DecodePngFile(dir / "web" / "gen_tal.png").width, 25u);
     }},
    {"SecondRunWritesTheSameBytes",
     [](const fs::path& dir) { CopySampleSkin(dir); },
     {}, 0, "", "", AllSampleFiles(),
     [](const fs::path& dir, const Files& written) {
       const RunResult again = RunSkinslice(dir);
       EXPECT_EQ(again.exit_status, 0);
       EXPECT_EQ(again.standard_error, "");
       EXPECT_TRUE(ReadOutputFiles(dir) == written) << "the second run wrote other bytes";
     }},
    {"VideoSheetHoldsText",
     [](const fs::path& dir) {
       CopySampleSkin(dir);
       WriteText(dir / "video.bmp", "This is not a bitmap.\n");
     },
     {}, 1, "EInvalidGraphic", "Bitmap image is not valid.", Union(PiecesOf({"gen", "pledit"}), GenLetterFiles()), {}},
    {"ArgumentsChangeNothing",
     [](const fs::path& dir) { CopySampleSkin(dir); },
     {"--help", "-o", "elsewhere", "gen.bmp", ""}, 0, "", "", AllSampleFiles(),
     [](const fs::path&, const Files& written) { ExpectSameAsPlainSampleRun(written, "arguments changed the output"); }},
    // AVS.BMP, GEN.BMP, PLEDIT.TXT …: every letter of every name, "A" included, must fold.
    {"UpperCaseNames",
     [](const fs::path& dir) {
       for (const auto& entry : fs::directory_iterator(SampleSkinDirectory())) {
         fs::copy_file(entry.path(), dir / UpperCase(entry.path().filename().string()));
       }
     },
     {}, 0, "", "", AllSampleFiles(),
     [](const fs::path& dir, const Files& written) {
       EXPECT_TRUE(fs::exists(dir / "AVS.BMP"));
       EXPECT_FALSE(fs::exists(dir / "avs.bmp"));
       ExpectSameAsPlainSampleRun(written, "upper-case names gave other output");
     }},
    // A link that cannot be followed is the file of that name, which cannot be opened: taking it
    // for an absent sheet would end a failed conversion with status 0.
    {"GenSheetLinksToItself",
     [](const fs::path& dir) {
       CopySampleSkin(dir, {"avs.bmp"});
       fs::create_symlink("gen.bmp", dir / "gen.bmp");
     },
     {}, 1, "EFOpenError", "Cannot open file \"<dir>/gen.bmp\". Too many levels of symbolic links.", {}, {}},
    {"DanglingGenLinkBesideAnUpperCaseSheet",
     [](const fs::path& dir) {
       CopySampleSkin(dir, {"gen.bmp"});
       fs::rename(dir / "gen.bmp", dir / "GEN.BMP");
       fs::create_symlink("missing.bmp", dir / "gen.bmp");
     },
     {}, 1, "EFOpenError", "Cannot open file \"<dir>/gen.bmp\". No such file or directory.", {}, {}},
    // A file where web/ should be: the first output cannot be created, for the system's reason
    // that a path through that file would give.
    {"WebIsAFile",
     [](const fs::path& dir) {
       CopySampleSkin(dir, {"avs.bmp"});
       WriteBytes(dir / "web", kOldBytes);
     },
     {}, 1, "EFCreateError", "Cannot create file \"<dir>/web/avs_tl.png\". Not a directory.", {},
     [](const fs::path& dir, const Files&) { EXPECT_EQ(ReadBytes(dir / "web"), kOldBytes); }},
};

class RunEdgeCaseTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunEdgeCaseTest, WritesReportsAndEndsAsExpected) {
  const RunCase& c = GetParam();
  TempDir skin;
  c.prepare(skin.Path());
  const RunResult run = RunSkinslice(skin.Path(), c.args);

  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_EQ(run.standard_output, "");
  if (c.error_class[0] == '\0') {
    EXPECT_EQ(run.standard_error, "");
  } else {
    const auto report = ParseErrorReport(run.standard_error);
    ASSERT_TRUE(report.has_value()) << run.standard_error;
    EXPECT_EQ(report->class_name, c.error_class);
    std::string message = c.error_message;
    if (const size_t at = message.find("<dir>"); at != std::string::npos) {
      message.replace(at, 5, fs::canonical(skin.Path()).string());
    }
    EXPECT_EQ(report->message, message);
  }
  const Files written = ReadOutputFiles(skin.Path());
  EXPECT_EQ(Names(written), c.files);
  if (c.check) c.check(skin.Path(), written);
}

// The report reader the cases above rely on: it must refuse what is not exactly a report.
TEST(ErrorReportReader, TakesOnlyTheExactForm) {
  const auto report =
      ParseErrorReport("Exception EReadError in module skinslice at 0001A2F0.\r\nStream read error.\r\n\r\n");
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->class_name, "EReadError");
  EXPECT_EQ(report->address, 0x0001A2F0u);
  EXPECT_EQ(report->message, "Stream read error.");
  for (const char* wrong : {
           "Exception EReadError in module skinslice at 0001a2f0.\r\nStream read error.\r\n\r\n",  // lower case
           "Exception EReadError in module skinslice at 1A2F0.\r\nStream read error.\r\n\r\n",     // too short
           "Exception EReadError in module skinslice at 0001A2F0.\r\nStream read error.\r\n",        // no empty line
           "Exception EReadError in module skinslice at 0001A2F0.\nStream read error.\n\n",           // LF only
           "Exception EReadError in module other at 0001A2F0.\r\nStream read error.\r\n\r\n",      // module
           "x\r\nException EReadError in module skinslice at 0001A2F0.\r\nStream read error.\r\n\r\n",
       }) {
    EXPECT_FALSE(ParseErrorReport(wrong).has_value()) << wrong;
  }
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return static_cast<mode_t>(-1);
  return st.st_mode & 07777;
}

// web/ and every file in it get the rights the user's umask leaves: the program asks for all
// of them (0777 for the folder, 0666 for a file) and takes nothing away itself.
TEST(OutputRights, FollowTheUmask) {
  struct Case {
    mode_t umask;
    mode_t folder;
    mode_t file;
  };
  const Case cases[] = {{022, 0755, 0644}, {077, 0700, 0600}, {002, 0775, 0664}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask);
    TempDir skin;
    CopySampleSkin(skin.Path());
    RunResult run;
    {
      ScopedUmask mask(c.umask);
      run = RunSkinslice(skin.Path());
    }
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(ModeOf(skin / "web"), c.folder);
    const Files written = ReadOutputFiles(skin.Path());
    ASSERT_EQ(Names(written), AllSampleFiles());
    for (const auto& [name, bytes] : written) EXPECT_EQ(ModeOf(skin / "web" / name), c.file) << name;
  }
}

// The report's address is the raising code's offset within the program file: it lies inside
// the file, is the same on every run although the program is loaded elsewhere each time, and
// differs between raise sites.
TEST(ErrorReportAddress, IsTheRaiseSitesOffsetInTheProgramFile) {
  struct Site {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;
    const char* error_class;
  };
  const Site sites[] = {
      {"not a bitmap", [](const fs::path& dir) { WriteText(dir / "video.bmp", "This is not a bitmap.\n"); },
       "EInvalidGraphic"},
      {"cannot be opened", [](const fs::path& dir) { fs::create_symlink("gen.bmp", dir / "gen.bmp"); },
       "EFOpenError"},
  };
  const auto program_size = fs::file_size(SkinsliceExecutable());
  std::vector<uint32_t> addresses;
  for (const Site& site : sites) {
    SCOPED_TRACE(site.name);
    TempDir skin;
    site.prepare(skin.Path());
    std::vector<uint32_t> runs;
    for (int run = 0; run < 2; ++run) {
      const RunResult result = RunSkinslice(skin.Path());
      ASSERT_EQ(result.exit_status, 1);
      const auto report = ParseErrorReport(result.standard_error);
      ASSERT_TRUE(report.has_value()) << result.standard_error;
      ASSERT_EQ(report->class_name, site.error_class);
      runs.push_back(report->address);
    }
    EXPECT_GT(runs[0], 0u);
    EXPECT_LT(runs[0], program_size);
    EXPECT_EQ(runs[0], runs[1]) << "the address moved with the load address";
    addresses.push_back(runs[0]);
  }
  EXPECT_NE(addresses[0], addresses[1]);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunEdgeCaseTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace skinslice::test::app_run_edge_cases_test
