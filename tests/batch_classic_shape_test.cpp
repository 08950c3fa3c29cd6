// region.txt's shape in classic/: window-main.png and window-equalizer.png transparent exactly
// outside the polygons of [Normal] and [Equalizer], with the colours of the uncut pictures inside;
// the shape-*.png files of each window that a section cuts; and, without region.txt or without a
// usable section for a window, pictures whose bytes are those committed in
// tests/golden/sample-skin-classic.sha256 (made before windows had shapes; to remake:
// skinslice-batch -o out sample-skin with the sample skin minus region.txt in a folder of that
// name, then cd out/sample-skin/classic && LC_ALL=C sha256sum *).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch/batch_fixtures.h"
#include "support/batch/zip_builder.h"
#include "support/png_decode.h"
#include "support/run_program.h"
#include "support/sha256.h"
#include "support/shape_oracle.h"
#include "support/temp_dir.h"

namespace skinslice::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> GoldenDigests() {
  std::map<std::string, std::string> digests;
  std::istringstream lines(ReadText(SourceDirectory() / "tests" / "golden" / "sample-skin-classic.sha256"));
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 66) digests[line.substr(66)] = line.substr(0, 64);
  }
  return digests;
}

// The sample skin in dir/sample-skin with region.txt replaced (nothing: removed), converted into
// dir/out; the classic/ folder's path.
fs::path ConvertSample(const TempDir& dir, const std::string* region) {
  SkinFiles files = SampleSkin();
  for (const auto& entry : fs::directory_iterator(SourceDirectory() / "examples" / "sample-skin")) {
    files[entry.path().filename().string()] = ReadBytes(entry.path());
  }
  files.erase("region.txt");
  if (region) files["region.txt"] = Bytes(*region);
  WriteSkinFolder(dir / "sample-skin", files);
  const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "-o", "out", "sample-skin"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  return dir / "out" / "sample-skin" / "classic";
}

std::map<std::string, std::string> DigestsIn(const fs::path& folder) {
  std::map<std::string, std::string> digests;
  for (const auto& entry : fs::directory_iterator(folder)) {
    digests[entry.path().filename().string()] = Sha256Hex(ReadBytes(entry.path()));
  }
  return digests;
}

TEST(ClassicShape, WithoutRegionTxtEveryFileKeepsItsBytes) {
  const auto golden = GoldenDigests();
  ASSERT_EQ(golden.size(), 19u);
  TempDir dir;
  EXPECT_EQ(DigestsIn(ConvertSample(dir, nullptr)), golden);
}

// Sections that give a window no shape: missing, for other windows, or without a valid polygon.
TEST(ClassicShape, WithoutAUsableSectionThePicturesKeepTheirBytes) {
  const auto golden = GoldenDigests();
  const std::string regions[] = {
      "; comments only\n",
      "[WindowShade]\nNumPoints=4\nPointList=0,0 275,0 275,14 0,14\n"
      "[EqualizerWS]\nNumPoints=3\nPointList=0,0 275,0 0,14\n",
      "[Normal]\nNumPoints=2\nPointList=0,0 275,116\n[Equalizer]\nNumPoints=4\n",
      "[Normal]\nNumPoints=3 ;note\nPointList=0,0 275,0 0,116\n[Equalizer]\nPointList=0,0 275,0 0,116\n",
  };
  for (const std::string& region : regions) {
    TempDir dir;
    const auto digests = DigestsIn(ConvertSample(dir, &region));
    for (const char* name : {"window-main.png", "window-equalizer.png"}) {
      EXPECT_EQ(digests.at(name), golden.at(name)) << name << " with region.txt:\n" << region;
    }
    EXPECT_EQ(digests.count("shape-main.png") + digests.count("shape-equalizer.png"), 0u) << region;
  }
}

// Slanted edges through pixel centres and between them, overlapping polygons walked opposite
// ways, polygons past the window's edges.
const char* const kSlantedRegion =
    "[Normal]\n"
    "NumPoints=3,4,4\n"
    "PointList=0,0 275,0 0,116, 20,10 200,30 190,100 40,116, 300,-5 300,120 250,116 230,0\n"
    "[WindowShade]\n"
    "NumPoints=5\n"
    "PointList=0,0 275,0 270,14 140,7 5,14\n"
    "[Equalizer]\n"
    "NumPoints=3,3\n"
    "PointList=10,0 275,58 10,116, 0,40 137,30 60,90\n"
    "[EqualizerWS]\n"
    "NumPoints=4\n"
    "PointList=0,0 275,0 275,14 0,14\n";

const std::map<std::string, std::vector<OraclePolygon>>& SlantedPolygons() {
  static const std::map<std::string, std::vector<OraclePolygon>> polygons = {
      {"main", {{{0, 0}, {275, 0}, {0, 116}}, {{20, 10}, {200, 30}, {190, 100}, {40, 116}},
                {{300, -5}, {300, 120}, {250, 116}, {230, 0}}}},
      {"main-shaded", {{{0, 0}, {275, 0}, {270, 14}, {140, 7}, {5, 14}}}},
      {"equalizer", {{{10, 0}, {275, 58}, {10, 116}}, {{0, 40}, {137, 30}, {60, 90}}}},
      {"equalizer-shaded", {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}}},
  };
  return polygons;
}

// Alpha 255 where a centre is inside, 0 elsewhere; inside, the colours of uncut (when given).
::testing::AssertionResult CutExactly(const fs::path& png, const std::vector<OraclePolygon>& polygons, uint32_t height,
                                      const DecodedPng* uncut) {
  const DecodedPng cut = DecodePngFile(png);
  if (cut.width != 275 || cut.height != height) {
    return ::testing::AssertionFailure() << png << " is " << cut.width << " x " << cut.height;
  }
  int64_t inside = 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < 275; ++x) {
      const bool visible = CentreInside(polygons, static_cast<int32_t>(x), static_cast<int32_t>(y));
      inside += visible;
      if (cut.Alpha(x, y) != (visible ? 255 : 0)) {
        return ::testing::AssertionFailure() << png << ": alpha " << int{cut.Alpha(x, y)} << " at " << x << "," << y;
      }
      if (visible && uncut && cut.Rgb(x, y) != uncut->Rgb(x, y)) {
        return ::testing::AssertionFailure() << png << ": another colour at " << x << "," << y;
      }
      if (visible && !uncut && cut.Rgb(x, y) != 0) {
        return ::testing::AssertionFailure() << png << ": a shape is black where it shows, not at " << x << "," << y;
      }
    }
  }
  if (inside == 0 || inside == int64_t{275} * height) {
    return ::testing::AssertionFailure() << png << ": the case cuts nothing or everything";
  }
  return ::testing::AssertionSuccess();
}

TEST(ClassicShape, PicturesAndShapesAreCutExactlyByTheirSections) {
  TempDir plain_dir;
  const fs::path plain = ConvertSample(plain_dir, nullptr);
  TempDir dir;
  const std::string region = kSlantedRegion;
  const fs::path classic = ConvertSample(dir, &region);
  const auto& polygons = SlantedPolygons();
  const DecodedPng main = DecodePngFile(plain / "window-main.png");
  const DecodedPng equalizer = DecodePngFile(plain / "window-equalizer.png");
  EXPECT_TRUE(CutExactly(classic / "window-main.png", polygons.at("main"), 116, &main));
  EXPECT_TRUE(CutExactly(classic / "window-equalizer.png", polygons.at("equalizer"), 116, &equalizer));
  for (const auto& [window, height] : std::map<std::string, uint32_t>{
           {"main", 116}, {"main-shaded", 14}, {"equalizer", 116}, {"equalizer-shaded", 14}}) {
    const fs::path shape = classic / ("shape-" + window + ".png");
    if (window == "equalizer-shaded") {
      // A rectangle of the whole window cuts nothing, and still says the window's shape.
      const DecodedPng whole = DecodePngFile(shape);
      EXPECT_EQ(whole.alpha, std::vector<uint8_t>(275 * 14, 255));
      continue;
    }
    EXPECT_TRUE(CutExactly(shape, polygons.at(window), height, nullptr)) << window;
  }
  // The sheets and texts are those of the uncut skin; classic.css keeps the region as its clip.
  auto digests = DigestsIn(classic);
  const auto golden = GoldenDigests();
  for (const auto& [name, digest] : golden) {
    if (name == "window-main.png" || name == "window-equalizer.png" || name == "classic.css" || name == "skin.json") {
      continue;
    }
    EXPECT_EQ(digests.at(name), digest) << name;
  }
  EXPECT_EQ(digests.size(), golden.size() + 4);
}

// The sample skin's own region.txt: the main window without its lower corners, a palette picture
// or not, whichever is smaller, as without a shape.
TEST(ClassicShape, TheSampleSkinsMainWindowLosesItsLowerCorners) {
  TempDir dir;
  const fs::path classic = ConvertSample(dir, nullptr);
  const std::string region = ReadText(SourceDirectory() / "examples" / "sample-skin" / "region.txt");
  TempDir shaped_dir;
  const fs::path shaped = ConvertSample(shaped_dir, &region);
  const DecodedPng uncut = DecodePngFile(classic / "window-main.png");
  EXPECT_TRUE(CutExactly(shaped / "window-main.png",
                         {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}, {{3, 14}, {272, 14}, {272, 113}, {3, 113}}}, 116,
                         &uncut));
  EXPECT_EQ(ReadBytes(shaped / "window-equalizer.png"), ReadBytes(classic / "window-equalizer.png"));
  std::set<std::string> shapes;
  for (const auto& entry : fs::directory_iterator(shaped)) {
    if (entry.path().filename().string().starts_with("shape-")) shapes.insert(entry.path().filename().string());
  }
  EXPECT_EQ(shapes, std::set<std::string>{"shape-main.png"});
}

}  // namespace
}  // namespace skinslice::test
