// region.txt: sections, keys and values as the settings reader finds them, and the polygon rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/region_file.h"

namespace skinslice::classic::classic_region_file_test {
namespace {

// Feeds small region.txt texts to ReadRegions and compares the polygons it returns per section
// with hand-written ones. Both sides go through Describe, so a mismatch shows up as readable
// coordinates: one triangle becomes "[ 0,0 10,0 0,10 ]" and no polygons give an empty string. The
// tests share no state but the constant kTriangle. They cover in turn the parsing of counts and
// points, the choice of section and line, the four separate result lists, and very long input.
std::string Describe(const std::vector<Polygon>& polygons) {
  std::string text;
  for (const Polygon& polygon : polygons) {
    text += "[";
    for (const Point& p : polygon) {
      text += ' ';
      text += std::to_string(p.x);
      text += ',';
      text += std::to_string(p.y);
    }
    text += " ]";
  }
  return text;
}

// Written in a file as the six numbers 0,0,10,0,0,10 with a count of 3. Most tables below use it
// as the polygon that must survive the oddity next to it.
const Polygon kTriangle = {{0, 0}, {10, 0}, {0, 10}};

// The polygon rules, on the [Normal] section.
TEST(ReadRegions, PolygonRules) {
  // The two strings are pasted unchanged after "NumPoints=" and "PointList=", so blanks, quotes
  // and a second = reach the reader. An empty expected list means that no polygon results, not
  // that reading fails.
  struct Case {
    const char* name;
    std::string num_points;
    std::string point_list;
    std::vector<Polygon> expected;
  };
  // Counts split at commas only, points at blanks too: in "3,3 ;title" the second count is "3
  // ;title", which is unreadable. A count of n uses up 2n numbers even when its polygon is
  // dropped: with "2,3" the four nines go first and the triangle follows. A bad number ends the
  // list, so "0,0,10,0,0.5,10" leaves 0,0,10,0 and an unpaired 0, two points, too few for a
  // polygon. The cut at a second = comes before the quotes are removed, which is why "3"=x still
  // reads as 3.
  const Case cases[] = {
      {"two polygons, blanks and commas mixed", "4,4", "0,0 275,0 275,14 0,14, 3,14 272,14 272,113 3,113",
       {{{0, 0}, {275, 0}, {275, 14}, {0, 14}}, {{3, 14}, {272, 14}, {272, 113}, {3, 113}}}},
      {"leading and doubled commas are empty items", "3", ",0,,0, ,10,0,0,10,", {kTriangle}},
      {"tabs and runs of blanks separate", "3", "0\t0   10 0\t\t0 10", {kTriangle}},
      {"blanks around counts", " 3 , 3 ", "0,0,10,0,0,10 1,1,2,1,1,2", {kTriangle, {{1, 1}, {2, 1}, {1, 2}}}},
      {"empty count items are dropped", "3,,3,", "0,0,10,0,0,10 1,1,2,1,1,2", {kTriangle, {{1, 1}, {2, 1}, {1, 2}}}},
      {"a count below 3 consumes its points", "2,3", "9,9,9,9 0,0,10,0,0,10", {kTriangle}},
      {"a count of 0 consumes nothing", "0,3", "0,0,10,0,0,10", {kTriangle}},
      {"too few points: the polygon takes what remains", "3,5", "0,0,10,0,0,10 1,1,2,1,1,2,5,5",
       {kTriangle, {{1, 1}, {2, 1}, {1, 2}, {5, 5}}}},
      {"fewer than 3 remaining drops the polygon", "3,3", "0,0,10,0,0,10 1,1,2,1", {kTriangle}},
      {"no points remaining", "3,3", "0,0,10,0,0,10", {kTriangle}},
      {"an odd coordinate count drops the unpaired number", "4", "0,0,10,0,0,10,7", {kTriangle}},
      {"an inline comment breaks the count it follows", "3,3 ;title", "0,0,10,0,0,10 1,1,2,1,1,2", {kTriangle}},
      {"a broken count drops the later polygons", "3,x,3", "0,0,10,0,0,10 1,1,2,1,1,2 3,3,4,3,3,4", {kTriangle}},
      {"a sign makes a count unreadable", "+3", "0,0,10,0,0,10", {}},
      {"a broken first count leaves no polygon", "three", "0,0,10,0,0,10", {}},
      {"the point list ends at an item that is not a number", "3,3", "0,0,10,0,0,10 ;body 1,1,2,1,1,2", {kTriangle}},
      {"decimals are not numbers", "3", "0,0,10,0,0.5,10", {}},
      {"negative coordinates", "3", "-5,-5,10,-5,-5,10", {{{-5, -5}, {10, -5}, {-5, 10}}}},
      {"a lone minus is not a number", "3", "0,0,10,0,-,10", {}},
      {"coordinates are clamped", "3", "-999999999999999999999,0,123456789,0,0,100001",
       {{{-100000, 0}, {100000, 0}, {0, 100000}}}},
      {"a huge count takes what remains", "99999999999999999999999", "0,0,10,0,0,10,5,5", {{{0, 0}, {10, 0}, {0, 10}, {5, 5}}}},
      {"quotes around a value", "\"3\"", "'0,0,10,0,0,10'", {kTriangle}},
      {"unmatched quotes stay and break the value", "\"3", "0,0,10,0,0,10", {}},
      {"anything after a second = is dropped", "3=5", "0,0,10,0,0,10=1,1,2,2", {kTriangle}},
      {"quotes inside a cut value", "\"3\"=x", "0,0,10,0,0,10", {kTriangle}},
      {"quotes of two kinds are no pair", "\"3'", "0,0,10,0,0,10", {}},
      {"a closing quote alone stays", "3\"", "0,0,10,0,0,10", {}},
      {"an opening quote alone stays on the points", "3", "\"0,0,10,0,0,10", {}},
      {"a closing quote alone ends the points early", "3", "0,0,10,0,0,10'", {}},
      {"one pair only: a second pair stays", "''3''", "0,0,10,0,0,10", {}},
      {"empty counts", "", "0,0,10,0,0,10", {}},
      {"empty point list", "3", "", {}},
  };
  for (const Case& c : cases) {
    const std::string text = "[Normal]\nNumPoints=" + c.num_points + "\nPointList=" + c.point_list + "\n";
    const Regions regions = ReadRegions(text);
    EXPECT_EQ(Describe(regions.normal), Describe(c.expected)) << c.name;
    // The values stand under [Normal] alone, so anything in the other three lists would have
    // leaked across sections.
    EXPECT_TRUE(regions.window_shade.empty() && regions.equalizer.empty() && regions.equalizer_ws.empty()) << c.name;
  }
}

// Which section and which line a value comes from.
TEST(ReadRegions, SectionsAndKeys) {
  // Both texts end in a line end, so a header or another key can follow directly. Their counts are
  // equal and their points differ, so the polygon returned tells which text was read.
  const std::string tri = "NumPoints=3\nPointList=0,0,10,0,0,10\n";
  const std::string other = "NumPoints=3\nPointList=1,1,2,1,1,2\n";
  const Polygon other_polygon = {{1, 1}, {2, 1}, {1, 2}};
  struct Case {
    const char* name;
    std::string text;
    std::vector<Polygon> expected;  // of [Normal]
  };
  // A section is chosen first and its keys are looked up after that, so a key missing from the
  // first [Normal] is not sought in the second. Within the section the rule is reversed: the later
  // PointList replaces 9,9,9,9, which alone would be two points and no polygon. The zero-byte text
  // needs its explicit length of 46, since a plain C string would already end at that byte and the
  // points would never reach the reader.
  const Case cases[] = {
      {"the first of two same-named sections wins", "[Normal]\n" + tri + "[Normal]\n" + other, {kTriangle}},
      {"the first wins even without keys", "[Normal]\n[Normal]\n" + other, {}},
      // Both keys from the first section, never one from each: the two mixes give other polygons.
      {"both keys from the first of two sections",
       "[Normal]\nNumPoints=3\nPointList=0,0,10,0,0,10,7,7\n[Normal]\nNumPoints=4\nPointList=1,1,2,1,1,2,3,3\n",
       {kTriangle}},
      {"the first section's count without its points", "[Normal]\nNumPoints=3\n[Normal]\n" + other, {}},
      {"the first section's points without its count", "[Normal]\nPointList=0,0,10,0,0,10\n[Normal]\n" + other, {}},
      {"the first wins even when its polygons are invalid", "[Normal]\nNumPoints=2\nPointList=0,0,1,1\n[Normal]\n" + other,
       {}},
      {"names and keys ignore case and blanks", "[ nOrMaL ]\n  numpoints = 3\n\tPOINTLIST\t=\t0,0,10,0,0,10\n",
       {kTriangle}},
      {"the last line of a key wins", "[Normal]\nNumPoints=3\nPointList=9,9,9,9\n" + other, {other_polygon}},
      {"a section missing NumPoints", "[Normal]\nPointList=0,0,10,0,0,10\n", {}},
      {"a section missing PointList", "[Normal]\nNumPoints=3\n", {}},
      {"keys of another section do not count", "[Normal]\nNumPoints=3\n[Other]\nPointList=0,0,10,0,0,10\n", {}},
      {"lines before the first header are ignored", tri + "[Normal]\n", {}},
      {"comment lines", "[Normal]\n;NumPoints=4\n" + tri + "; PointList=1,1\n", {kTriangle}},
      {"a commented header is no header", ";[Normal]\n" + tri, {}},
      {"a header with text after it is no header", "[Normal] ; main\n" + tri, {}},
      {"CR LF and lone CR line ends", "[Normal]\r\nNumPoints=3\rPointList=0,0,10,0,0,10\r\n", {kTriangle}},
      {"a zero byte ends the text", std::string("[Normal]\nNumPoints=3\n\0PointList=0,0,10,0,0,10\n", 46), {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(ReadRegions(c.text).normal), Describe(c.expected)) << c.name;
  }
}

TEST(ReadRegions, EachSectionClipsItsOwnWindow) {
  // The sections stand in another order than the result's fields, so matching by position would
  // fail. [Unknown] holds a valid triangle that must appear in none of the four lists, and the
  // lower-case [equalizer] must still be found.
  const std::string text =
      "; window shapes\n"
      "[WindowShade]\nNumPoints=3\nPointList=0,0,275,0,0,14\n"
      "[Unknown]\nNumPoints=3\nPointList=5,5,6,5,5,6\n"
      "[EqualizerWS]\nNumPoints=3\nPointList=1,0,275,0,1,14\n"
      "[Normal]\nNumPoints=4\nPointList=0,0 275,0 275,116 0,116\n"
      "[equalizer]\nNumPoints=3,3\nPointList=0,0,10,0,0,10 20,20,30,20,20,30\n";
  const Regions regions = ReadRegions(text);
  EXPECT_EQ(Describe(regions.normal), Describe({{{0, 0}, {275, 0}, {275, 116}, {0, 116}}}));
  EXPECT_EQ(Describe(regions.window_shade), Describe({{{0, 0}, {275, 0}, {0, 14}}}));
  EXPECT_EQ(Describe(regions.equalizer), Describe({kTriangle, {{20, 20}, {30, 20}, {20, 30}}}));
  EXPECT_EQ(Describe(regions.equalizer_ws), Describe({{{1, 0}, {275, 0}, {1, 14}}}));
}

TEST(ReadRegions, LongInputsStayBounded) {
  // Many counts and points: every polygon is read, none is made up.
  std::string counts, points;
  // Each round adds one count and six numbers, 30,000 numbers in total. The first x is the round's
  // own index, which marks each polygon. The trailing comma after the last count is an empty item
  // and adds no polygon.
  for (int i = 0; i < 5000; ++i) {
    counts += "3,";
    points += std::to_string(i) + ",0 1,1 2,2 ";
  }
  const Regions regions = ReadRegions("[Normal]\nNumPoints=" + counts + "\nPointList=" + points + "\n");
  // An ASSERT, because the next line indexes element 4999 and must not run on a shorter list.
  ASSERT_EQ(regions.normal.size(), 5000u);
  // If any earlier polygon had taken one number too many or too few, the last one would not start
  // at 4999,0.
  EXPECT_EQ(regions.normal[4999], (Polygon{{4999, 0}, {1, 1}, {2, 2}}));
  // A very long digit string is one clamped coordinate.
  const Regions long_digits =
      ReadRegions("[Normal]\nNumPoints=3\nPointList=" + std::string(100000, '7') + ",0,0,0,0,-" + std::string(100000, '7') + "\n");
  // The six items pair up as 100000,0 then 0,0 then 0,-100000. A number that wrapped around in a
  // fixed-width integer instead of stopping at the limit would very likely give some other value
  // here.
  EXPECT_EQ(Describe(long_digits.normal), Describe({{{100000, 0}, {0, 0}, {0, -100000}}}));
}

}  // namespace
}  // namespace skinslice::classic::classic_region_file_test
