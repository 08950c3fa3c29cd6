// The batch's pure rules: which archive entry stands for an input name, what a skin's folder is
// called, and how the progress and summary lines read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch/entry_rule.h"
#include "batch/progress.h"
#include "batch/skin_inputs.h"

namespace skinslice::batch::batch_naming_and_summary_test {
namespace {

// The chosen entry's name for gen.bmp (index 0) and pledit.txt (index 5), or "".
std::string ChosenFor(const std::vector<std::string>& names, size_t input) {
  // The rule answers with an index into the archive's entries, so it is turned back into a name
  // here; an input without an entry gives "".
  const auto chosen = ChooseInputEntries(names)[input];
  return chosen ? names[*chosen] : "";
}

TEST(EntryRule, ShallowestThenLastInTheArchive) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;  // in archive order
    std::string gen;
  };
  const Case cases[] = {
      {"at the top", {"gen.bmp"}, "gen.bmp"},
      {"in a folder with blanks", {"My Skin/GEN.BMP"}, "My Skin/GEN.BMP"},
      {"backslash separators", {"My Skin\\Gen.Bmp"}, "My Skin\\Gen.Bmp"},
      {"the later of two spellings at one depth", {"s/gen.bmp", "s/GEN.BMP"}, "s/GEN.BMP"},
      {"the exact spelling does not count", {"s/GEN.BMP", "s/gen.bmp", "s/Gen.bmp"}, "s/Gen.bmp"},
      {"byte order does not count", {"a/gen.bmp", "b/gen.bmp", "A/gen.bmp"}, "A/gen.bmp"},
      {"one name twice: the later", {"s/gen.bmp", "x.txt", "s/gen.bmp"}, "s/gen.bmp"},
      {"shallow inexact beats deep exact", {"a/b/gen.bmp", "x/GEN.BMP"}, "x/GEN.BMP"},
      {"shallow beats a later deep one", {"x/GEN.BMP", "a/b/gen.bmp", "c/d/Gen.bmp"}, "x/GEN.BMP"},
      {"a later shallow one beats the earlier deep ones", {"a/b/gen.bmp", "c/d/gen.bmp", "gen.BMP"}, "gen.BMP"},
      {"mixed separators count alike", {"a/GEN.BMP", "a\\b/gen.bmp"}, "a/GEN.BMP"},
      {"dot-dot is just depth", {"../gen.bmp", "../../GEN.BMP"}, "../gen.bmp"},
      {"names that only contain the name", {"gen.bmp", "xgen.bmp", "gen.bmp.bak", "gen.bmp/"}, "gen.bmp"},
      {"empty names stand for non-files", {"gen.bmp", ""}, "gen.bmp"},
      {"no entries", {}, ""},
  };
  // The row's description goes with a failure, and EXPECT lets the remaining rows still run.
  for (const Case& c : cases) EXPECT_EQ(ChosenFor(c.entries, 0), c.gen) << c.name;
}

// An archive holding two skins: the second set's names in other letter cases, a few files of the
// second skin only. Each input name gets the second skin's file.
TEST(EntryRule, TheLaterOfTwoSkinsInOneArchive) {
  // All seven names have depth 0, so position alone decides: gen.bmp matches entries 0 and 3 and
  // gets 3, pledit.txt matches 2 and 6 and gets 6.
  const std::vector<std::string> names = {"gen.bmp", "pledit.bmp", "pledit.txt", "GEN.BMP", "Pledit.bmp", "avs.bmp",
                                          "PLEDIT.TXT"};
  const auto chosen = ChooseInputEntries(names);
  // The result's slots follow the fixed order of the input names, not the archive's order, and an
  // input without an entry keeps an empty slot.
  EXPECT_EQ(chosen[0], std::optional<size_t>(3));  // gen.bmp
  EXPECT_EQ(chosen[1], std::optional<size_t>(4));  // pledit.bmp
  EXPECT_EQ(chosen[2], std::nullopt);              // video.bmp
  EXPECT_EQ(chosen[4], std::optional<size_t>(5));  // avs.bmp
  EXPECT_EQ(chosen[5], std::optional<size_t>(6));  // pledit.txt
}

// The entries stand in another order than the slots, so a mix-up of the two would show: slot 0
// holds 3 and slot 5 holds 0.
TEST(EntryRule, EachInputNameIsChosenOnItsOwn) {
  const std::vector<std::string> names = {"skin/PLEDIT.TXT", "skin/pledit.bmp", "skin/readme.txt", "skin/Gen.BMP"};
  const auto chosen = ChooseInputEntries(names);
  EXPECT_EQ(chosen[0], std::optional<size_t>(3));  // gen.bmp
  EXPECT_EQ(chosen[1], std::optional<size_t>(1));  // pledit.bmp
  EXPECT_EQ(chosen[2], std::nullopt);              // video.bmp
  EXPECT_EQ(chosen[5], std::optional<size_t>(0));  // pledit.txt
}

// An archive loses its directory and only its last extension, so "Base 2.91.wsz" keeps ".91". A
// leading dot starts no extension, and a folder keeps its dots but not the trailing slash.
TEST(SkinNames, NameOfAnArchiveOrAFolder) {
  EXPECT_EQ(SkinNameOf("coll/Base 2.91.wsz", SkinKind::kArchive), "Base 2.91");
  EXPECT_EQ(SkinNameOf("coll/noextension", SkinKind::kArchive), "noextension");
  EXPECT_EQ(SkinNameOf(".hidden", SkinKind::kArchive), ".hidden");
  EXPECT_EQ(SkinNameOf("coll/My.Skin/", SkinKind::kFolder), "My.Skin");
}

// Separators and control characters each become one underscore, while "", ".", ".." and a leading
// dash get one in front. Bytes above 0x7F pass unchanged, so UTF-8 names survive.
TEST(SkinNames, UnsafeNamesAreMadeSafe) {
  struct Case {
    std::string name;
    std::string safe;
  };
  const Case cases[] = {
      {"", "_"},          {".", "_."},          {"..", "_.."},     {"-rf", "_-rf"},
      {"a\nb\tc", "a_b_c"}, {"a/b\\c", "a_b_c"}, {"\x7f", "_"},     {"Ordinary Skin", "Ordinary Skin"},
      {"a-b", "a-b"},     {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeName(c.name), c.safe) << c.name;
}

// The first holder keeps its name, and names differing only in case clash. "Skin" becomes Skin-2,
// so the second "skin" finds 2 taken and gets 3, and the later input "skin-2" must become
// skin-2-2.
TEST(SkinNames, ClashesGetNumbersInInputOrder) {
  std::vector<SkinInput> inputs;
  for (const char* name : {"skin", "other", "Skin", "skin", "report.jsonl", "skin-2", ""}) {
    inputs.push_back(SkinInput{"x", SkinKind::kArchive, name});
  }
  // The names passed here count as taken before the first input, so even the only "report.jsonl"
  // gets a number.
  MakeNamesUnique(inputs, {"report.jsonl"});
  std::vector<std::string> names;
  for (const auto& input : inputs) names.push_back(input.name);
  EXPECT_EQ(names, (std::vector<std::string>{"skin", "other", "Skin-2", "skin-3", "report.jsonl-2", "skin-2-2", "_"}));
}

// Durations show at most two units: 723 s is 12 * 60 + 3, and from an hour on the seconds are
// dropped.
TEST(BatchLines, CountsDurationsAndTheSummary) {
  EXPECT_EQ(GroupedCount(0), "0");
  EXPECT_EQ(GroupedCount(999), "999");
  EXPECT_EQ(GroupedCount(1000), "1,000");
  EXPECT_EQ(GroupedCount(70123), "70,123");
  EXPECT_EQ(GroupedCount(1234567), "1,234,567");
  EXPECT_EQ(Duration(3.4), "3 s");
  EXPECT_EQ(Duration(723), "12 min 3 s");
  EXPECT_EQ(Duration(7500), "2 h 5 min");

  // The fields are total, converted, failed, not skins, duplicates, reused. Here 69,780 + 250 + 73
  // + 20 gives the total of 70,123.
  Tally tally{70123, 69780, 250, 73, 20};
  EXPECT_EQ(SummaryLine(tally, 723), "70,123 skins: 69,780 converted, 20 duplicates, 250 failed, 73 not skins, in 12 min 3 s");
  Tally one{1, 0, 0, 1};
  EXPECT_EQ(SummaryLine(one, 0.2), "1 skin: 0 converted, 0 duplicates, 0 failed, 1 not a skin, in 0 s");
  // Reused skins are part of the converted ones, so 3 + 1 already makes 4; the bracket appears
  // only when there are some.
  Tally again{4, 3, 0, 0, 1, 2};
  EXPECT_EQ(SummaryLine(again, 1), "4 skins: 3 converted (2 reused), 1 duplicate, 0 failed, 0 not skins, in 1 s");

  // Done is 40 + 8 + 2 = 50; in 10 s that is 5.0/s, and the other 50 need 10 s more.
  Tally half{100, 40, 8, 2};
  EXPECT_EQ(ProgressLine(half, 10), "50/100 skins  5.0/s  10 s left  8 failed");
  // With no time passed and nothing done there is no rate to divide by, so speed and time left are
  // omitted.
  EXPECT_EQ(ProgressLine(Tally{100, 0, 0, 0}, 0), "0/100 skins  0 failed");
  EXPECT_EQ(ProgressLine(Tally{100, 30, 8, 2, 10}, 10), "50/100 skins  5.0/s  10 s left  8 failed");  // duplicates are done too
}

}  // namespace
}  // namespace skinslice::batch::batch_naming_and_summary_test
