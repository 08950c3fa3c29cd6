// The settings reader's lookup in the first of same-named sections, beside the usual lookup in the
// last, on one text.
#include <gtest/gtest.h>

#include "platform/ini_file.h"

namespace skinslice::platform_ini_first_section_test {
namespace {

TEST(TMemIniFile, FirstSectionLookupLeavesTheLastSectionLookupAsItWas) {
  const TMemIniFile ini = TMemIniFile::FromText(
      "[Shape]\nA=first\nOnlyFirst=1\nTwice=x\nTwice=y\nEmpty=\n"
      "[Other]\nA=other\n"
      "[shape]\nA=second\nOnlySecond=2\nEmpty=filled\n");
  struct Case {
    const char* key;
    const char* in_first;
    const char* in_last;
  };
  const Case cases[] = {
      {"A", "first", "second"},
      {"a", "first", "second"},
      {"OnlyFirst", "1", "dflt"},     // the last section lacks it: no earlier one is searched
      {"OnlySecond", "dflt", "2"},    // the first section lacks it: no later one is searched
      {"Twice", "y", "dflt"},         // within a section the last line wins
      {"Empty", "dflt", "filled"},
      {"Missing", "dflt", "dflt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadStringInFirstSection("SHAPE", c.key, "dflt"), c.in_first) << c.key;
    EXPECT_EQ(ini.ReadString("SHAPE", c.key, "dflt"), c.in_last) << c.key;
  }
  EXPECT_EQ(ini.ReadStringInFirstSection("Other", "A", "dflt"), "other");
  EXPECT_EQ(ini.ReadStringInFirstSection("Absent", "A", "dflt"), "dflt");
  EXPECT_EQ(TMemIniFile().ReadStringInFirstSection("Shape", "A", "dflt"), "dflt");
}

}  // namespace
}  // namespace skinslice::platform_ini_first_section_test
