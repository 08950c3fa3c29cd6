// The run as a user sees it, over skins that are incomplete, odd or broken: which files it
// writes, what it prints and its exit status.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "support/png_decode.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test {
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

struct RunCase {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;
  std::vector<std::string> args;
  int status;
  const char* error_class;    // of the error report; empty: nothing on standard error
  const char* error_message;  // second line of the report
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
     {}, 0, "", "", Union(Union(PiecesOf({"gen", "pledit", "video", "mb", "avs"}), GenLetterFiles()), {"pledit.css"}),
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
     {"--help", "-o", "elsewhere", "gen.bmp", ""}, 0, "", "",
     Union(Union(PiecesOf({"gen", "pledit", "video", "mb", "avs"}), GenLetterFiles()), {"pledit.css"}),
     [](const fs::path&, const Files& written) {
       TempDir plain;
       CopySampleSkin(plain.Path());
       ASSERT_EQ(RunSkinslice(plain.Path()).exit_status, 0);
       EXPECT_TRUE(ReadOutputFiles(plain.Path()) == written) << "arguments changed the output";
     }},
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
    EXPECT_EQ(report->message, c.error_message);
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

INSTANTIATE_TEST_SUITE_P(Runs, RunEdgeCaseTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace skinslice::test
