// Finding the skin's input files, letter case included, and reading them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/folder_source.h"
#include "support/temp_dir.h"

namespace skinslice::platform_input_files_test {
namespace {

using test::ScopedWorkingDirectory;
using test::TempDir;
using test::WriteText;

// Each case fills a fresh folder, makes it the working directory and asks for "gen.bmp"; nullopt
// means not found. The exact name settles the search by itself: if it is a folder, the answer is
// nullopt even beside a file GEN.BMP. A variant that is a folder is only skipped, and the next
// variant in byte order is tried. The cases need a file system that tells upper from lower case,
// since some put both spellings side by side.
TEST(FindInputFile, ExactNameThenCaseVariantsInByteOrder) {
  // Byte order puts upper case first: "GEN.BMP" < "Gen.bmp" < "gen.bmp".
  struct Link {
    std::string name;
    std::string target;  // relative to the folder; "sub" is a folder there
  };
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::optional<std::string> expected;
    // The default lets the cases without links leave this field out.
    std::vector<Link> links = {};
  };
  const Case cases[] = {
      {"exact name", {"gen.bmp"}, {}, "gen.bmp"},
      {"upper-case variant", {"GEN.BMP"}, {}, "GEN.BMP"},
      {"first variant in byte order", {"Gen.bmp", "GEN.BMP"}, {}, "GEN.BMP"},
      {"exact name before a variant", {"GEN.BMP", "gen.bmp"}, {}, "gen.bmp"},
      {"exact name is a folder", {}, {"gen.bmp"}, std::nullopt},
      {"exact folder hides a variant", {"GEN.BMP"}, {"gen.bmp"}, std::nullopt},
      {"variant folder beside the exact file", {"gen.bmp"}, {"GEN.BMP"}, "gen.bmp"},
      {"file variant before a folder variant", {"GEN.BMP"}, {"Gen.bmp"}, "GEN.BMP"},
      {"folder variant before a file variant is skipped", {"Gen.bmp"}, {"GEN.BMP"}, "Gen.bmp"},
      {"names that only contain it", {"gen.bmp.bak", "xgen.bmp"}, {}, std::nullopt},
      {"empty folder", {}, {}, std::nullopt},
      // A link that cannot be followed is still the file of that name: reading it then fails
      // with its reason, rather than the run passing it over as absent.
      {"exact name links to itself", {}, {}, "gen.bmp", {{"gen.bmp", "gen.bmp"}}},
      {"dangling exact link beside a variant", {"GEN.BMP"}, {}, "gen.bmp", {{"gen.bmp", "missing.bmp"}}},
      {"exact link to a file", {"real.bmp"}, {}, "gen.bmp", {{"gen.bmp", "real.bmp"}}},
      {"exact link to a folder", {"GEN.BMP"}, {"sub"}, std::nullopt, {{"gen.bmp", "sub"}}},
      {"variant linking to a folder is skipped", {"Gen.bmp"}, {"sub"}, "Gen.bmp", {{"GEN.BMP", "sub"}}},
      {"only a variant linking to a folder", {}, {"sub"}, std::nullopt, {{"GEN.BMP", "sub"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& f : c.files) WriteText(dir / f, "x");
    for (const auto& d : c.directories) std::filesystem::create_directory(dir / d);
    // The target is stored as text and resolved from the link's own folder when followed. It need
    // not exist, which is what allows the dangling link and the link to itself. Files and folders
    // are made first, so a link finds its target in place.
    for (const auto& link : c.links) std::filesystem::create_symlink(link.target, dir / link.name);
    // Declared after dir, so it is destroyed before the folder it was set to.
    ScopedWorkingDirectory cwd(dir.Path());
    EXPECT_EQ(FolderSource::WorkingDirectory().FindInputFile("gen.bmp"), c.expected);
  }
}

// Nothing ever opens the pipe for writing. An ordinary open for reading would wait for a writer
// and hang the test; a non-blocking one returns at once, and the read then finds the end of the
// data, hence the empty result.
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
    // The expected path comes from current_path() while the folder is still current. It can be
    // spelled differently from dir.Path(), for example when the temporary folder is reached
    // through a symbolic link.
    const std::string full = (std::filesystem::current_path() / "absent.bmp").string();
    EXPECT_EQ(e.Message(), "Cannot open file \"" + full + "\". No such file or directory");
  }
}

// Section and key names match without regard to case, and blanks around keys and values are
// dropped. A line splits at its first "=", so Eq yields "a=b=c". Quotes stay in the value, and an
// empty value reads as the default. "[Other] comment" is no header, so Late still belongs to text.
// Of two sections with one name only the last is searched, which is why Gone is not found.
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
      "[]\r\n"
      "Nameless=after an empty header\r\n"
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
      // "[]" starts a section without a name: what follows is no longer in the one before.
      {"Text", "Nameless", "dflt"},      {"", "Nameless", "after an empty header"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  }
}

TEST(TMemIniFile, LineEndsAndTheZeroByte) {
  // The length is given because a string built from the bare literal would stop at the zero byte
  // after C=3. The 26 bytes are the 25 written here plus the literal's own terminator.
  const std::string text = std::string("[Text]\rA=1\nB=2\r\nC=3\0D=4\r\n", 26);
  const TMemIniFile ini = TMemIniFile::FromText(text);
  EXPECT_EQ(ini.ReadString("Text", "A", ""), "1");
  EXPECT_EQ(ini.ReadString("Text", "B", ""), "2");
  EXPECT_EQ(ini.ReadString("Text", "C", ""), "3");
  // The zero byte ends the text, so the line D=4 behind it is not read and the lookup falls back
  // to the empty default.
  EXPECT_EQ(ini.ReadString("Text", "D", ""), "");
}

}  // namespace
}  // namespace skinslice::platform_input_files_test
