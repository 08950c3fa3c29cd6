// The shape region.txt's polygons cut a window into, and the pictures written with it: a pixel is
// visible when its centre lies inside at least one polygon. Checked against a point-in-polygon
// test of the test support (the winding number by the side of each edge, per pixel), against
// counts worked out by hand, and, for the PNG files, with libpng: alpha 255 exactly where the
// shape shows, 0 elsewhere, and the colours of the visible pixels kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classic/classic_png.h"
#include "classic/shape_css.h"
#include "classic/window_shape.h"
#include "platform/output_folder.h"
#include "support/png_decode.h"
#include "support/shape_oracle.h"
#include "support/temp_dir.h"

namespace skinslice::classic::classic_window_shape_test {
namespace {

bool Visible(const std::vector<Polygon>& polygons, int32_t x, int32_t y) {
  std::vector<test::OraclePolygon> plain;
  for (const Polygon& polygon : polygons) {
    plain.emplace_back();
    for (const Point& point : polygon) plain.back().emplace_back(point.x, point.y);
  }
  return test::CentreInside(plain, x, y);
}

struct ShapeCase {
  const char* name;
  std::vector<Polygon> polygons;
  int32_t width, height;
  int64_t visible;  // pixels visible, worked out by hand; -1: not worked out
};

const std::vector<ShapeCase>& ShapeCases() {
  static const std::vector<ShapeCase> cases = {
      {"the whole window", {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}}, 40, 30, 1200},
      {"a rectangle walked the other way", {{{3, 2}, {3, 12}, {13, 12}, {13, 2}}}, 20, 20, 100},
      // Centres on the hypotenuse x + y = 4 lie on its inner side for this triangle, outer for the next.
      {"a triangle whose slanted edge runs through centres, inside on its left", {{{0, 0}, {4, 0}, {0, 4}}}, 4, 4, 6},
      {"a triangle whose slanted edge runs through centres, inside on its right", {{{0, 0}, {4, 0}, {4, 4}}}, 4, 4, 10},
      {"a triangle", {{{2, 2}, {30, 5}, {10, 25}}}, 32, 28, -1},
      {"a slope of one in two, never through a centre", {{{0, 0}, {40, 20}, {0, 20}}}, 40, 20, 400},
      {"a diamond of 45-degree edges", {{{15, 0}, {30, 15}, {15, 30}, {0, 15}}}, 30, 30, -1},
      {"two triangles sharing a diagonal cover the square once",
       {{{0, 0}, {20, 20}, {0, 20}}, {{0, 0}, {20, 0}, {20, 20}}}, 20, 20, 400},
      {"two overlapping polygons walked opposite ways",
       {{{5, 5}, {25, 5}, {25, 20}, {5, 20}}, {{15, 2}, {10, 28}, {35, 28}}}, 40, 30, -1},
      {"a polygon reaching past every edge of the window", {{{-10, -10}, {50, -5}, {45, 40}, {-3, 35}}}, 40, 30, 1200},
      {"a polygon touching the window's right and bottom edges", {{{10, 8}, {40, 0}, {40, 30}, {20, 30}}}, 40, 30, -1},
      {"a bow tie that crosses itself", {{{0, 0}, {30, 30}, {30, 0}, {0, 30}}}, 30, 30, -1},
      {"a loop walked twice still covers once", {{{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}, {12, 2}, {12, 12}, {2, 12}}},
       14, 14, 100},
      {"a U shape", {{{0, 0}, {6, 0}, {6, 20}, {14, 20}, {14, 0}, {20, 0}, {20, 26}, {0, 26}}}, 20, 26, 6 * 20 * 2 + 20 * 6},
      {"a polygon without area", {{{0, 0}, {10, 10}, {20, 20}}}, 20, 20, 0},
      {"a polygon outside the window", {{{50, 50}, {60, 50}, {60, 60}}}, 20, 20, 0},
      {"the usual main window without its lower corners",
       {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}, {{3, 14}, {272, 14}, {272, 113}, {3, 113}}}, 275, 116,
       275 * 14 + 269 * 99},
  };
  return cases;
}

TEST(WindowShape, APixelShowsWhenItsCentreIsInsideAPolygon) {
  for (const ShapeCase& c : ShapeCases()) {
    const auto shape = ShapeOf(c.polygons, c.width, c.height);
    ASSERT_TRUE(shape.has_value()) << c.name;
    ASSERT_EQ(shape->width, c.width) << c.name;
    ASSERT_EQ(shape->height, c.height) << c.name;
    ASSERT_EQ(shape->visible.size(), static_cast<size_t>(c.width * c.height)) << c.name;
    int64_t count = 0;
    int64_t wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const uint8_t got = shape->visible[static_cast<size_t>(y * c.width + x)];
        EXPECT_TRUE(got == 0 || got == 1) << c.name;
        count += got;
        if ((got != 0) != Visible(c.polygons, x, y) && ++wrong <= 3) {
          ADD_FAILURE() << c.name << ": pixel " << x << "," << y << (got ? " shows" : " is cut away");
        }
      }
    }
    if (c.visible >= 0) {
      EXPECT_EQ(count, c.visible) << c.name;
    } else {
      // The cases not counted by hand both show and cut away pixels.
      EXPECT_GT(count, 0) << c.name;
      EXPECT_LT(count, int64_t{c.width} * c.height) << c.name;
    }
  }
}

TEST(WindowShape, NoPolygonsCutNothing) { EXPECT_FALSE(ShapeOf({}, 275, 116).has_value()); }

TEST(WindowShape, ThePixelPathCoversEveryVisiblePixelOnce) {
  for (const ShapeCase& c : ShapeCases()) {
    const WindowShape shape = *ShapeOf(c.polygons, c.width, c.height);
    const std::string path = PixelPath(shape);
    if (c.visible == 0) {
      EXPECT_EQ(path, "M0,0 Z") << c.name;
      continue;
    }
    const auto coverage = test::DrawPixelPath(path, c.width, c.height);
    ASSERT_TRUE(coverage.has_value()) << c.name << ": " << path;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        ASSERT_EQ((*coverage)[static_cast<size_t>(y * c.width + x)], Visible(c.polygons, x, y) ? 1 : 0)
            << c.name << ": pixel " << x << "," << y;
      }
    }
  }
  // Rows alike make one band: a window cut by rectangles takes a rectangle each.
  EXPECT_EQ(PixelPath(*ShapeOf({{{0, 0}, {275, 0}, {275, 14}, {0, 14}}, {{3, 14}, {272, 14}, {272, 113}, {3, 113}}},
                               275, 116)),
            "M0,0 H275 V14 H0 Z M3,14 H272 V113 H3 Z");
}

TEST(WindowShape, ShapesCssHasARuleForEachWindowCut) {
  EXPECT_EQ(ShapeCss({}), "");
  Regions regions;
  regions.window_shade = {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}};
  regions.equalizer = {{{0, 0}, {4, 0}, {0, 4}}};
  const std::string css = ShapeCss(regions);
  EXPECT_NE(css.find("\n.skin_window_main_shaded { clip-path: path(\"M0,0 H275 V14 H0 Z\"); }\n"
                     ".skin_window_equalizer { clip-path: path(\"M0,0 H3 V1 H0 Z M0,1 H2 V2 H0 Z M0,2 H1 V3 H0 Z\"); }\n"),
            std::string::npos)
      << css;
  EXPECT_EQ(css.find(".skin_window_main {"), std::string::npos);
  EXPECT_EQ(css.find(".skin_window_equalizer_shaded"), std::string::npos);
  EXPECT_TRUE(css.starts_with("/*")) << css;
  // Scoped as classic.css is: every rule inside one @scope block, which applies to the element that
  // holds the link, so that two skins' shapes on one page stay apart.
  const size_t scope = css.find("*/\n@scope {\n.skin_window_");
  EXPECT_NE(scope, std::string::npos) << css;
  EXPECT_EQ(css.find('{'), css.find("@scope {") + 7) << css;
  EXPECT_TRUE(css.ends_with("); }\n}\n")) << css;
  EXPECT_EQ(css.rfind("@scope"), scope + 3) << css;
}

// width x height, colours 0 ... colours - 1 spread over the picture.
TBitmap Picture(int32_t width, int32_t height, uint32_t colours) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) row[x] = (static_cast<uint32_t>(x + y * width) % colours) * 0x9E3779u & 0xFFFFFF;
  }
  return bitmap;
}

TEST(WindowShape, PicturesAreTransparentExactlyOutsideTheShape) {
  const std::vector<Polygon> polygons = {{{0, 0}, {275, 0}, {275, 14}, {0, 14}},
                                         {{3, 14}, {272, 14}, {260, 100}, {138, 116}, {15, 100}}};
  const WindowShape shape = *ShapeOf(polygons, 275, 116);
  const struct {
    uint32_t colours;
    int color_type, bit_depth;
  } cases[] = {
      // The transparent pixels take one palette entry of their own.
      {1, 3, 1}, {2, 3, 4}, {15, 3, 4}, {16, 3, 8}, {255, 3, 8}, {256, 6, 8}, {4000, 6, 8},
  };
  test::TempDir dir;
  const OutputFolder folder = OutputFolder::Open(dir.Path().string());
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.colours) + " colours";
    const TBitmap bitmap = Picture(275, 116, c.colours);
    SaveClassicPng(bitmap, shape.visible, folder, "window.png");
    const test::DecodedPng png = test::DecodePngFile(dir / "window.png");
    EXPECT_EQ(png.color_type, c.color_type) << label;
    EXPECT_EQ(png.bit_depth, c.bit_depth) << label;
    ASSERT_EQ(png.width, 275u) << label;
    ASSERT_EQ(png.height, 116u) << label;
    int64_t wrong = 0;
    for (int32_t y = 0; y < 116; ++y) {
      for (int32_t x = 0; x < 275; ++x) {
        const bool visible = Visible(polygons, x, y);
        const uint32_t colour = bitmap.ScanLine(y)[x] & 0xFFFFFF;
        if (png.Alpha(x, y) != (visible ? 255 : 0) || (visible && png.Rgb(x, y) != colour)) {
          if (++wrong <= 3) ADD_FAILURE() << label << ": pixel " << x << "," << y;
        }
      }
    }
  }
}

// A shape that cuts nothing, or none at all, leaves the file as it is without a shape.
TEST(WindowShape, AShapeThatCutsNothingChangesNoByte) {
  test::TempDir dir;
  const OutputFolder folder = OutputFolder::Open(dir.Path().string());
  const WindowShape whole = *ShapeOf({{{0, 0}, {275, 0}, {275, 116}, {0, 116}}}, 275, 116);
  for (const uint32_t colours : {3u, 200u, 4000u}) {
    const TBitmap bitmap = Picture(275, 116, colours);
    SaveClassicPng(bitmap, folder, "plain.png");
    SaveClassicPng(bitmap, whole.visible, folder, "whole.png");
    SaveClassicPng(bitmap, {}, folder, "none.png");
    const auto plain = test::ReadBytes(dir / "plain.png");
    EXPECT_EQ(test::ReadBytes(dir / "whole.png"), plain) << colours;
    EXPECT_EQ(test::ReadBytes(dir / "none.png"), plain) << colours;
    EXPECT_EQ(test::DecodePng(plain).alpha, std::vector<uint8_t>(275 * 116, 255)) << colours;
  }
}

TEST(WindowShape, AShapeOfAnotherSizeIsRefused) {
  test::TempDir dir;
  const OutputFolder folder = OutputFolder::Open(dir.Path().string());
  const std::vector<uint8_t> visible(10, 0);
  EXPECT_ANY_THROW(SaveClassicPng(Picture(4, 4, 2), visible, folder, "refused.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "refused.png"));
}

}  // namespace
}  // namespace skinslice::classic::classic_window_shape_test
