// region.txt's shape in classic/: window-main.png and window-equalizer.png transparent exactly
// outside the polygons of [Normal] and [Equalizer], with the colours of the uncut pictures inside;
// shapes.css, the same shapes for each window that a section cuts; and, without region.txt or without a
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

namespace skinslice::test::batch_classic_shape_test {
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
  ASSERT_EQ(golden.size(), 20u);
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
    // Sections for other windows cut those: shapes.css says so, and only for them.
    const bool others = region.find("[WindowShade]") != std::string::npos;
    EXPECT_EQ(digests.count("shapes.css"), others ? 1u : 0u) << region;
    if (others) {
      const std::string css = ReadText(dir / "out" / "sample-skin" / "classic" / "shapes.css");
      EXPECT_EQ(css.find(".skin_window_main {"), std::string::npos) << css;
      EXPECT_EQ(css.find(".skin_window_equalizer {"), std::string::npos) << css;
    }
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
      {"main_shaded", {{{0, 0}, {275, 0}, {270, 14}, {140, 7}, {5, 14}}}},
      {"equalizer", {{{10, 0}, {275, 58}, {10, 116}}, {{0, 40}, {137, 30}, {60, 90}}}},
      {"equalizer_shaded", {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}}},
  };
  return polygons;
}

// Alpha 255 where a centre is inside, 0 elsewhere; inside, the colours of uncut.
::testing::AssertionResult CutExactly(const fs::path& png, const std::vector<OraclePolygon>& polygons,
                                      const DecodedPng& uncut) {
  const DecodedPng cut = DecodePngFile(png);
  if (cut.width != 275 || cut.height != 116) {
    return ::testing::AssertionFailure() << png << " is " << cut.width << " x " << cut.height;
  }
  int64_t inside = 0;
  for (uint32_t y = 0; y < 116; ++y) {
    for (uint32_t x = 0; x < 275; ++x) {
      const bool visible = CentreInside(polygons, static_cast<int32_t>(x), static_cast<int32_t>(y));
      inside += visible;
      if (cut.Alpha(x, y) != (visible ? 255 : 0)) {
        return ::testing::AssertionFailure() << png << ": alpha " << int{cut.Alpha(x, y)} << " at " << x << "," << y;
      }
      if (visible && cut.Rgb(x, y) != uncut.Rgb(x, y)) {
        return ::testing::AssertionFailure() << png << ": another colour at " << x << "," << y;
      }
    }
  }
  if (inside == 0 || inside == 275 * 116) {
    return ::testing::AssertionFailure() << png << ": the case cuts nothing or everything";
  }
  return ::testing::AssertionSuccess();
}

// The clip path of a window class in shapes.css covers exactly the pixels whose centre is inside.
::testing::AssertionResult PathCutsExactly(const std::string& css, const std::string& window,
                                           const std::vector<OraclePolygon>& polygons, int32_t height) {
  const std::string start = ".skin_window_" + window + " { clip-path: path(\"";
  const size_t at = css.find(start);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "no rule for " << window;
  const size_t from = at + start.size();
  const std::string path = css.substr(from, css.find('"', from) - from);
  const auto coverage = DrawPixelPath(path, 275, height);
  if (!coverage) return ::testing::AssertionFailure() << window << ": not a path of rectangles: " << path;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < 275; ++x) {
      if ((*coverage)[static_cast<size_t>(y * 275 + x)] != (CentreInside(polygons, x, y) ? 1 : 0)) {
        return ::testing::AssertionFailure() << window << ": pixel " << x << "," << y;
      }
    }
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
  EXPECT_TRUE(CutExactly(classic / "window-main.png", polygons.at("main"), main));
  EXPECT_TRUE(CutExactly(classic / "window-equalizer.png", polygons.at("equalizer"), equalizer));
  const std::string css = ReadText(classic / "shapes.css");
  for (const auto& [window, height] : std::map<std::string, int32_t>{
           {"main", 116}, {"main_shaded", 14}, {"equalizer", 116}, {"equalizer_shaded", 14}}) {
    EXPECT_TRUE(PathCutsExactly(css, window, polygons.at(window), height));
  }
  // A rectangle of the whole window cuts nothing, and still says the window's shape.
  EXPECT_NE(css.find(".skin_window_equalizer_shaded { clip-path: path(\"M0,0 H275 V14 H0 Z\"); }\n"), std::string::npos);
  // The sheets and texts are those of the uncut skin; classic.css keeps the region as its clip.
  const auto digests = DigestsIn(classic);
  const auto golden = GoldenDigests();
  for (const auto& [name, digest] : golden) {
    if (name == "window-main.png" || name == "window-equalizer.png" || name == "classic.css" || name == "skin.json") {
      continue;
    }
    EXPECT_EQ(digests.at(name), digest) << name;
  }
  EXPECT_EQ(digests.size(), golden.size() + 1);  // shapes.css
}

// The sample skin's own region.txt: the main window without its lower corners, in the picture and
// in shapes.css; classic.css differs only by the clip path it has always held.
TEST(ClassicShape, TheSampleSkinsMainWindowLosesItsLowerCorners) {
  TempDir dir;
  const fs::path classic = ConvertSample(dir, nullptr);
  const std::string region = ReadText(SourceDirectory() / "examples" / "sample-skin" / "region.txt");
  TempDir shaped_dir;
  const fs::path shaped = ConvertSample(shaped_dir, &region);
  const DecodedPng uncut = DecodePngFile(classic / "window-main.png");
  EXPECT_TRUE(CutExactly(shaped / "window-main.png",
                         {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}, {{3, 14}, {272, 14}, {272, 113}, {3, 113}}}, uncut));
  EXPECT_EQ(ReadBytes(shaped / "window-equalizer.png"), ReadBytes(classic / "window-equalizer.png"));
  EXPECT_EQ(ReadText(shaped / "shapes.css").find(".skin_window_main { clip-path: path(\"M0,0 H275 V14 H0 Z M3,14 H272 V113 H3 Z\"); }\n"),
            ReadText(shaped / "shapes.css").find("\n.skin_window_") + 1);
  EXPECT_NE(ReadText(shaped / "classic.css")
                .find(".skin_window_main { position: relative; overflow: hidden; background: #000; width: 275px; "
                      "height: 116px; clip-path: path(\"M0,0 L275,0 L275,14 L0,14 Z M3,14 L272,14 L272,113 L3,113 Z\"); }\n"),
            std::string::npos);
}

}  // namespace
}  // namespace skinslice::test::batch_classic_shape_test
