// The report.jsonl of a version before skin.json, as an upgraded run reads it: which lines name a
// folder (the earlier format only, names and sources compared whole), and what is never read (a
// line longer than its bound, a last line cut short, a report that is a link or a folder).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "batch/earlier_report.h"
#include "support/temp_dir.h"

namespace skinslice::batch::batch_earlier_report_test {
namespace {

namespace fs = std::filesystem;

std::string Line(const std::string& name, const std::string& source, const std::string& outcome = "converted") {
  return R"({"name":")" + name + R"(","source":")" + source + R"(","outcome":")" + outcome +
         R"(","error":null,"warnings":[],"files":3,"classic_files":4})";
}

TEST(EarlierReport, TakesOnlyLinesOfTheEarlierFormat) {
  const struct {
    const char* what;
    std::string line;
    bool names;  // the line names "skin" with "in/skin.wsz"
  } cases[] = {
      {"converted", Line("skin", "in/skin.wsz"), true},
      {"failed", Line("skin", "in/skin.wsz", "failed"), true},
      {"not a skin", Line("skin", "in/skin.wsz", "not a skin"), false},
      {"another source", Line("skin", "in/other.wsz"), false},
      {"a longer name", Line("skin/..", "in/skin.wsz"), false},
      {"a name in another case", Line("Skin", "in/skin.wsz"), false},
      {"no outcome", R"({"name":"skin","source":"in/skin.wsz"})", false},
      {"a source that is no string", R"({"name":"skin","source":1,"outcome":"converted"})", false},
      {"this version's line", R"({"name":"skin","source":"in/skin.wsz","md5":null,"sha256":null,"outcome":"converted"})",
       false},
      {"no JSON", R"({"name":"skin","source":"in/skin.wsz","outcome":"converted")", false},
      {"an array", R"(["skin","in/skin.wsz","converted"])", false},
  };
  for (const auto& c : cases) {
    EarlierReport report;
    report.AddLine(c.line);
    EXPECT_EQ(report.Names("skin", "in/skin.wsz"), c.names) << c.what;
  }
  // A name given twice with two sources names neither; twice with one, it stands.
  EarlierReport twice;
  twice.AddLine(Line("skin", "in/skin.wsz"));
  twice.AddLine(Line("skin", "in/skin.wsz"));
  twice.AddLine(Line("other", "in/a.wsz"));
  twice.AddLine(Line("other", "in/b.wsz"));
  EXPECT_TRUE(twice.Names("skin", "in/skin.wsz"));
  EXPECT_FALSE(twice.Names("other", "in/a.wsz"));
  EXPECT_FALSE(twice.Names("other", "in/b.wsz"));
}

class ReadEarlierReport : public ::testing::Test {
protected:
  void SetUp() override { fd_ = ::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
  void TearDown() override { ::close(fd_); }
  EarlierReport Read() const { return EarlierReport::Read(fd_); }

  test::TempDir dir_;
  int fd_ = -1;
};

TEST_F(ReadEarlierReport, SkipsLinesPastTheirBoundAndALastLineCutShort) {
  // Padding puts a line across the 64 KiB pieces the file is read in; one line is over 1 MiB.
  const std::string padding(70000, ' ');
  const std::string long_line = Line("long", "in/long.wsz").insert(1, std::string(size_t{1} << 20, ' ') + "\"pad\":0,");
  test::WriteText(dir_ / "report.jsonl", padding + Line("across", "in/across.wsz") + "\n" + long_line + "\n" +
                                             Line("after", "in/after.wsz") + "\n" + Line("cut", "in/cut.wsz"));
  const EarlierReport report = Read();
  EXPECT_TRUE(report.Names("across", "in/across.wsz"));
  EXPECT_FALSE(report.Names("long", "in/long.wsz"));
  EXPECT_TRUE(report.Names("after", "in/after.wsz"));
  EXPECT_FALSE(report.Names("cut", "in/cut.wsz"));
}

TEST_F(ReadEarlierReport, NeverThroughALinkNorFromAFolder) {
  test::WriteText(dir_ / "elsewhere.jsonl", Line("skin", "in/skin.wsz") + "\n");
  fs::create_symlink(dir_ / "elsewhere.jsonl", dir_ / "report.jsonl");
  EXPECT_FALSE(Read().Names("skin", "in/skin.wsz"));
  fs::remove(dir_ / "report.jsonl");
  fs::create_directory(dir_ / "report.jsonl");
  EXPECT_FALSE(Read().Names("skin", "in/skin.wsz"));
  fs::remove(dir_ / "report.jsonl");
  EXPECT_FALSE(Read().Names("skin", "in/skin.wsz"));  // none at all
}

}  // namespace
}  // namespace skinslice::batch::batch_earlier_report_test
