// Finding the skin's input files, letter case included, and reading them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/folder_source.h"
#include "support/temp_dir.h"

namespace skinslice {
namespace {

using test::ScopedWorkingDirectory;
using test::TempDir;
using test::WriteText;

TEST(FindInputFile, ExactNameThenCaseVariantsInByteOrder) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{"gen.bmp"}, {}, "gen.bmp"},
      {{"GEN.BMP"}, {}, "GEN.BMP"},
      {{"Gen.bmp", "GEN.BMP"}, {}, "GEN.BMP"},
      {{"GEN.BMP", "gen.bmp"}, {}, "gen.bmp"},
      {{}, {"gen.bmp"}, std::nullopt},
      {{"GEN.BMP"}, {"gen.bmp"}, std::nullopt},
      {{"gen.bmp"}, {"GEN.BMP"}, "gen.bmp"},
      {{"GEN.BMP"}, {"Gen.bmp"}, "GEN.BMP"},
      {{"gen.bmp.bak", "xgen.bmp"}, {}, std::nullopt},
      {{}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& f : c.files) WriteText(dir / f, "x");
    for (const auto& d : c.directories) std::filesystem::create_directory(dir / d);
    ScopedWorkingDirectory cwd(dir.Path());
    EXPECT_EQ(FolderSource::WorkingDirectory().FindInputFile("gen.bmp"), c.expected) << (c.files.empty() ? "" : c.files[0]);
  }
}

TEST(FindInputFile, APipeCountsAsPresentAndReadsWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "gen.bmp").c_str(), 0644), 0);
  ScopedWorkingDirectory cwd(dir.Path());
  const FolderSource source = FolderSource::WorkingDirectory();
  EXPECT_EQ(source.FindInputFile("gen.bmp"), "gen.bmp");
  EXPECT_TRUE(source.ReadInputFile("gen.bmp").empty());
}

TEST(ReadFileBytes, AMissingFileIsAnOpenErrorWithItsFullPath) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.Path());
  try {
    FolderSource::WorkingDirectory().ReadInputFile("absent.bmp");
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    const std::string full = (std::filesystem::current_path() / "absent.bmp").string();
    EXPECT_EQ(e.Message(), "Cannot open file \"" + full + "\". No such file or directory");
  }
}

TEST(TMemIniFile, LooksUpKeysAsTheSettingsFileDefinesThem) {
  const std::string text =
      "Orphan=before any section\r\n"
      "[text]\r\n"
      "Normal = #00FF00 \r\n"
      "  ; a comment line\r\n"
      "#hash=not a comment\r\n"
      "Font=Arial Narrow\r\n"
      "Quoted=\"Comic Sans\"\r\n"
      "Eq=a=b=c\r\n"
      "Empty=\r\n"
      "Twice=first\r\n"
      "Twice=second\r\n"
      "NoEquals\r\n"
      "[Other] comment\r\n"
      "Late=belongs to text\r\n"
      "[Only]\r\n"
      "Gone=earlier section\r\n"
      "[ONLY]\r\n"
      "Kept=later section\r";
  const TMemIniFile ini = TMemIniFile::FromText(text);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Text", "Normal", "#00FF00"},     {"TEXT", "normal", "#00FF00"}, {"Text", "#hash", "not a comment"},
      {"Text", "Font", "Arial Narrow"},  {"Text", "Quoted", "\"Comic Sans\""},
      {"Text", "Eq", "a=b=c"},           {"Text", "Empty", "dflt"},     {"Text", "Twice", "second"},
      {"Text", "NoEquals", "dflt"},      {"Text", "Late", "belongs to text"},
      {"Text", "Orphan", "dflt"},        {"Other", "Late", "dflt"},     {"Only", "Gone", "dflt"},
      {"only", "Kept", "later section"}, {"Missing", "Normal", "dflt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  }
}

TEST(TMemIniFile, LineEndsAndTheZeroByte) {
  const std::string text = std::string("[Text]\rA=1\nB=2\r\nC=3\0D=4\r\n", 26);
  const TMemIniFile ini = TMemIniFile::FromText(text);
  EXPECT_EQ(ini.ReadString("Text", "A", ""), "1");
  EXPECT_EQ(ini.ReadString("Text", "B", ""), "2");
  EXPECT_EQ(ini.ReadString("Text", "C", ""), "3");
  EXPECT_EQ(ini.ReadString("Text", "D", ""), "");
}

}  // namespace
}  // namespace skinslice
