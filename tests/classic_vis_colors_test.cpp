// viscolor.txt: which lines are colours, which index each takes, and what the file cannot change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/vis_colors.h"

namespace skinslice::classic::classic_vis_colors_test {
namespace {

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The defaults, written out here rather than taken from the code under test.
const std::vector<Rgb> kDefaults = {
    {0, 0, 0},       {24, 33, 41},    {239, 49, 16},   {206, 41, 16},   {214, 90, 0},    {214, 102, 0},
    {214, 115, 0},   {198, 123, 8},   {222, 165, 24},  {214, 181, 33},  {189, 222, 41},  {148, 222, 33},
    {41, 206, 16},   {50, 190, 16},   {57, 181, 16},   {49, 156, 8},    {41, 148, 0},    {24, 132, 8},
    {255, 255, 255}, {214, 214, 222}, {181, 189, 189}, {160, 170, 175}, {148, 156, 165}, {150, 150, 150},
};

TEST(ReadVisColors, DefaultsAreTheDocumentedOnes) {
  ASSERT_EQ(kDefaults.size(), kDefaultVisColors.size());
  for (size_t i = 0; i < kDefaults.size(); ++i) EXPECT_EQ(kDefaultVisColors[i], kDefaults[i]) << "index " << i;
}

// One line at a time: whether it is accepted, and as which colour.
TEST(ReadVisColors, AcceptsALineByItsStart) {
  struct Case {
    std::string line;
    bool accepted;
    Rgb colour;
  };
  const Case cases[] = {
      {"1,2,3", true, {1, 2, 3}},
      {"0,0,0,", true, {0, 0, 0}},
      {" 98 111 123", true, {98, 111, 123}},
      {"150, 150, 150 // comment", true, {150, 150, 150}},
      {"\t7 ,8 , 9", true, {7, 8, 9}},
      {"10,20,30\r", true, {10, 20, 30}},
      {"10,20,30abc", true, {10, 20, 30}},
      {"10,20,30.5", true, {10, 20, 30}},
      {"1,2,3,4,5", true, {1, 2, 3}},
      {"007,08,0009", true, {7, 8, 9}},
      {"300,256,255", true, {255, 255, 255}},
      {"99999999999999999999999999,1,2", true, {255, 1, 2}},
      {"4294967301,18446744073709551621,2", true, {255, 255, 2}},  // 2^32 + 5, 2^64 + 5
      {"1,2", false, {}},
      {"1,,2,3", false, {}},
      {"1,2,,3", false, {}},
      {",1,2,3", false, {}},
      {"-1,2,3", false, {}},
      {"+1,2,3", false, {}},
      {"a 1,2,3", false, {}},
      {"// 1,2,3", false, {}},
      {"1;2;3", false, {}},
      {"1.5,2,3", false, {}},
      {"", false, {}},
      {"   ", false, {}},
  };
  for (const Case& c : cases) {
    const VisColors colours = ReadVisColors(c.line);
    EXPECT_EQ(colours[0], c.accepted ? c.colour : kDefaults[0]) << "line: " << c.line;
    // Nothing but the first index can change from one line.
    for (size_t i = 1; i < colours.size(); ++i) EXPECT_EQ(colours[i], kDefaults[i]) << "line: " << c.line;
  }
  // A rejected first line must not be mistaken for the default black: check it on a coloured index.
  EXPECT_EQ(ReadVisColors("1,2\n5,6,7")[0], (Rgb{5, 6, 7}));
}

TEST(ReadVisColors, AcceptedLinesFillIndicesInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Rgb> expected_front;  // indices 0.. of the result; the rest keep their defaults
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"blank lines take no index", "\n\n1,1,1\n\n2,2,2\n", {{1, 1, 1}, {2, 2, 2}}},
      {"a junk line shifts the later colours", "1,1,1\njunk\n2,2,2\n3,3,3", {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
      {"CR LF line ends", "1,2,3\r\n4,5,6\r\n", {{1, 2, 3}, {4, 5, 6}}},
      {"a lone CR does not end a line", "1,2,3\r4,5,6\n7,8,9", {{1, 2, 3}, {7, 8, 9}}},
      {"no line end after the last", "9,9,9", {{9, 9, 9}}},
  };
  for (const Case& c : cases) {
    const VisColors colours = ReadVisColors(c.text);
    for (size_t i = 0; i < colours.size(); ++i) {
      const Rgb expected = i < c.expected_front.size() ? c.expected_front[i] : kDefaults[i];
      EXPECT_EQ(colours[i], expected) << c.name << ", index " << i;
    }
  }
}

TEST(ReadVisColors, LinesAfterTheTwentyFourthAcceptedAreIgnored) {
  // A blank line, 23 colours, a junk line, then 3 more: the first of the late three is index 23.
  std::string text = "\n";
  text += Repeat("10,20,30\n", 23);
  text += "not a colour\n40,50,60\n70,80,90\n1,2,3\n";
  const VisColors colours = ReadVisColors(text);
  for (size_t i = 0; i < 23; ++i) EXPECT_EQ(colours[i], (Rgb{10, 20, 30})) << "index " << i;
  EXPECT_EQ(colours[23], (Rgb{40, 50, 60}));

  const VisColors thirty = ReadVisColors(Repeat("5,5,5\n", 24) + Repeat("6,6,6\n", 6));
  for (size_t i = 0; i < thirty.size(); ++i) EXPECT_EQ(thirty[i], (Rgb{5, 5, 5})) << "index " << i;
}

TEST(ReadVisColors, OddBytesNeverStopTheReading) {
  // A zero byte is a blank, as every control byte; bytes above 127 are not blanks.
  const std::string with_nul = std::string("1,2,3\n\0 4 5 6\n", 14) + "\xA0" + "7,8,9\n10,11,12";
  const VisColors colours = ReadVisColors(with_nul);
  EXPECT_EQ(colours[0], (Rgb{1, 2, 3}));
  EXPECT_EQ(colours[1], (Rgb{4, 5, 6}));
  EXPECT_EQ(colours[2], (Rgb{10, 11, 12}));
  EXPECT_EQ(colours[3], kDefaults[3]);

  // A long line of digits is one clamped number.
  const VisColors long_digits = ReadVisColors(std::string(100000, '9') + " 0 " + std::string(50000, '0') + "1");
  EXPECT_EQ(long_digits[0], (Rgb{255, 0, 1}));
}

}  // namespace
}  // namespace skinslice::classic::classic_vis_colors_test
