// --gallery puts each converted archive into its skin's folder for download: a hard link on the
// same file system, a copy when the link is refused, none for a folder input or a name the folder
// uses itself; kept with a kept folder, replaced with a changed input; a copy that fails fails
// the skin.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/batch_run.h"
#include "platform/sys_io.h"
#include "support/batch/batch_fixtures.h"
#include "support/scoped_sys_hooks.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_published_archive_test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Malformed text makes parse throw, which fails the calling test.
Json ReadJson(const fs::path& file) { return Json::parse(ReadText(file)); }

// EXPECT is used because ASSERT cannot return from a function with a result. After a failed stat
// the caller gets a zeroed struct and the test goes on, already marked as failed.
struct stat StatOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st;
}

// Inode numbers are unique only within one device, so both must agree. Equal bytes would not do: a
// copy has those too.
bool SameFile(const fs::path& a, const fs::path& b) {
  const struct stat sa = StatOf(a);
  const struct stat sb = StatOf(b);
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Options for a run inside the test's own process, which the tests that replace system calls need:
// the hooks would not reach a separately started program.
batch::BatchOptions GalleryRun(const TempDir& root, const std::vector<std::string>& inputs) {
  batch::BatchOptions options;
  for (const std::string& input : inputs) options.inputs.push_back((root / input).string());
  options.output = (root / "out").string();
  options.quiet = true;
  options.gallery = true;
  return options;
}

// The skin's record holds the plain file name, while the gallery's index and the page hold it
// percent-encoded, ready for use as a link: the blank in "My Skin.wsz" becomes %20.
TEST(PublishedArchive, IsAHardLinkOnTheSameFileSystem) {
  TempDir root;
  WriteBytes(root / "My Skin.wsz", ArchiveOf(Sample({"gen.bmp", "pledit.txt"})));
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "--gallery", "-o", "out", "My Skin.wsz"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const fs::path placed = root / "out" / "My Skin" / "My Skin.wsz";
  EXPECT_TRUE(SameFile(placed, root / "My Skin.wsz"));
  EXPECT_EQ(ReadJson(root / "out" / "My Skin" / "skin.json")["archive"], "My Skin.wsz");
  EXPECT_EQ(ReadGalleryData(root / "out").index.at(0)["archive"], "My%20Skin.wsz");
  const std::string page = ReadText(root / "out" / "My Skin" / "index.html");
  EXPECT_NE(page.find("href=\"My%20Skin.wsz\""), std::string::npos);
}

// The whole listing is compared, so neither an archive nor a page may appear without the option.
// The record still has its archive key, set to null.
TEST(PublishedArchive, OnlyWithTheGallery) {
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample({"gen.bmp"})));
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(NamesIn(root / "out" / "skin"), (std::set<std::string>{"classic", "skin.json", "web"}));
  EXPECT_TRUE(ReadJson(root / "out" / "skin" / "skin.json")["archive"].is_null());
}

// A folder has no single file to offer, so the record and the index both say null and the page
// leaves the link out.
TEST(PublishedArchive, AFolderInputGetsNone) {
  TempDir root;
  WriteSkinFolder(root / "skin", Sample({"gen.bmp"}));
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "--gallery", "-o", "out", "skin"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(NamesIn(root / "out" / "skin"), (std::set<std::string>{"classic", "index.html", "skin.json", "web"}));
  EXPECT_TRUE(ReadJson(root / "out" / "skin" / "skin.json")["archive"].is_null());
  EXPECT_TRUE(ReadGalleryData(root / "out").index.at(0)["archive"].is_null());
  EXPECT_EQ(ReadText(root / "out" / "skin" / "index.html").find("archive-link"), std::string::npos);
}

// An archive called like a file of the folder gets no place there.
TEST(PublishedArchive, ANameTheFolderUsesGetsNone) {
  // The archive's name differs from skin.json only in letter case, which is enough to count as
  // taken. The folder would otherwise hold two names that are one on a file system that ignores
  // case.
  TempDir root;
  WriteBytes(root / "Skin.JSON", ArchiveOf(Sample({"gen.bmp"})));
  const RunResult run = RunSkinsliceBatch(root.Path(), {"-q", "--gallery", "-o", "out", "Skin.JSON"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(NamesIn(root / "out" / "Skin"), (std::set<std::string>{"classic", "index.html", "skin.json", "web"}));
  // This key shows that skin.json is still the skin's record and not the archive's bytes.
  EXPECT_EQ(ReadJson(root / "out" / "Skin" / "skin.json")["program"], "skinslice-batch");
  EXPECT_TRUE(ReadJson(root / "out" / "Skin" / "skin.json")["archive"].is_null());
}

TEST(PublishedArchive, AKeptFolderKeepsItAndAChangedInputReplacesIt) {
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample({"gen.bmp"})));
  const std::vector<std::string> args = {"-q", "--gallery", "-o", "out", "skin.wsz"};
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), args).exit_status, 0);
  const fs::path placed = root / "out" / "skin" / "skin.wsz";
  const ino_t first = StatOf(placed).st_ino;
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), args).exit_status, 0);
  // The flag is what tells a kept folder from a rebuilt one: a fresh link to the unchanged input
  // would have the same inode as before.
  EXPECT_EQ(ReadReport(root / "out").at(0)["reused"], true);
  EXPECT_EQ(StatOf(placed).st_ino, first);
  // A new file in the input's place, with other bytes.
  const std::vector<uint8_t> changed = ArchiveOf(Sample({"gen.bmp", "pledit.txt"}));
  WriteBytes(root / "new.wsz", changed);
  // Renaming gives the input a new inode. Writing into skin.wsz itself could change the placed
  // file as well, since both names share one inode, and the run would have nothing to replace.
  fs::rename(root / "new.wsz", root / "skin.wsz");
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), args).exit_status, 0);
  EXPECT_EQ(ReadReport(root / "out").at(0)["reused"], false);
  EXPECT_TRUE(SameFile(placed, root / "skin.wsz"));
  EXPECT_EQ(ReadBytes(placed), changed);
  // A run without the gallery converts again, without the archive.
  ASSERT_EQ(RunSkinsliceBatch(root.Path(), {"-q", "-o", "out", "skin.wsz"}).exit_status, 0);
  EXPECT_FALSE(fs::exists(placed));
}

// The hook is a plain function pointer and cannot capture anything, so the calls are counted in a
// global that the test resets before its run.
int g_links = 0;
// EXDEV is what linkat reports across file systems, so the copy can be tested without a second one
// mounted.
int RefuseLink(int, const char*, int, const char*, int) {
  ++g_links;
  errno = EXDEV;
  return -1;
}

TEST(PublishedArchive, IsCopiedWhenTheLinkIsRefused) {
  TempDir root;
  const std::vector<uint8_t> archive = ArchiveOf(Sample({"gen.bmp", "pledit.txt"}));
  WriteBytes(root / "skin.wsz", archive);
  // Starting from the system's own calls leaves everything but linkat working as usual.
  sysio::Hooks hooks = sysio::SystemHooks();
  hooks.linkat = &RefuseLink;
  g_links = 0;
  {
    const ScopedSysHooks refused(hooks);
    ASSERT_EQ(batch::RunBatch(GalleryRun(root, {"skin.wsz"})), batch::kAllConverted);
  }
  // One archive means one attempt: a refused link is not tried again before copying.
  EXPECT_EQ(g_links, 1);
  const fs::path placed = root / "out" / "skin" / "skin.wsz";
  // A different inode with equal bytes is what makes it a copy.
  EXPECT_FALSE(SameFile(placed, root / "skin.wsz"));
  EXPECT_EQ(ReadBytes(placed), archive);
  EXPECT_EQ(ReadJson(root / "out" / "skin" / "skin.json")["archive"], "skin.wsz");
}

// The copy's file cannot be made: the skin fails as for any file it cannot write, and its folder
// is not put in place.
int NoRoomForArchive(int dir, const char* name, int flags, mode_t mode) {
  // The name is compared whole, so a longer path ending in skin.wsz does not match, and every
  // other file is opened by the real call.
  if (std::strcmp(name, "skin.wsz") == 0) {
    errno = ENOSPC;
    return -1;
  }
  return ::openat(dir, name, flags, mode);
}

// Both hooks are needed: if the link succeeded, no copy would be tried and the refused open would
// never matter.
TEST(PublishedArchive, ACopyThatFailsFailsTheSkin) {
  TempDir root;
  WriteBytes(root / "skin.wsz", ArchiveOf(Sample({"gen.bmp"})));
  WriteBytes(root / "other.wsz", ArchiveOf(Sample({"pledit.txt"})));
  sysio::Hooks hooks = sysio::SystemHooks();
  hooks.linkat = &RefuseLink;
  hooks.openat = &NoRoomForArchive;
  {
    const ScopedSysHooks refused(hooks);
    ASSERT_EQ(batch::RunBatch(GalleryRun(root, {"skin.wsz", "other.wsz"})), batch::kSomeNotConverted);
  }
  const auto records = ReadReport(root / "out");
  // This stops the test before records[1] is read from a shorter report.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["outcome"], "failed");
  EXPECT_EQ(records[0]["error"]["class"], "EOutputFolderError");
  // Only the end of the path is looked for, since the temporary directory in front of it varies.
  // It names the file that could not be made, not the input.
  EXPECT_NE(records[0]["error"]["message"].get<std::string>().find("out/skin/skin.wsz"), std::string::npos)
      << records[0]["error"];
  EXPECT_FALSE(fs::exists(root / "out" / "skin"));
  // One skin's failure leaves the next alone: other.wsz is refused its link too, but its copy can
  // be opened and arrives complete.
  EXPECT_EQ(records[1]["outcome"], "converted");
  EXPECT_EQ(ReadBytes(root / "out" / "other" / "other.wsz"), ReadBytes(root / "other.wsz"));
}

}  // namespace
}  // namespace skinslice::test::batch_published_archive_test
