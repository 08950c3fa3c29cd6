// skin.json: the exact text for a small summary, key order, absent genex colours, and names that
// are not UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "batch/skin_json.h"

namespace skinslice::batch::batch_skin_json_test {
namespace {

using classic::ClassicSummary;
using classic::Rgb;
using Json = nlohmann::ordered_json;

// The 24 default visualizer colours, as skin.json spells them.
constexpr const char* kDefaultVisText =
    "\"#000000\",\"#182129\",\"#EF3110\",\"#CE2910\",\"#D65A00\",\"#D66600\",\"#D67300\",\"#C67B08\","
    "\"#DEA518\",\"#D6B521\",\"#BDDE29\",\"#94DE21\",\"#29CE10\",\"#32BE10\",\"#39B510\",\"#319C08\","
    "\"#299400\",\"#188408\",\"#FFFFFF\",\"#D6D6DE\",\"#B5BDBD\",\"#A0AAAF\",\"#949CA5\",\"#969696\"";

// Fields not set here, such as window_shade, the genex colours and the other playlist colours,
// stay at their defaults, so the exact-text test also sees how absent values are spelled. A new
// default in ClassicSummary changes that text too.
ClassicSummary SmallSummary() {
  ClassicSummary summary;
  summary.inputs_found = {{"main.bmp", "Skin/MAIN.BMP"}, {"region.txt", "Region.txt"}};
  summary.sheets = {{"main", "Skin/MAIN.BMP", 275, 116}};
  // Two polygons of three and four points. The negative x checks that a sign survives, and the
  // unequal lengths check that points are grouped per polygon.
  summary.regions.normal = {{{0, 0}, {275, 0}, {275, 116}}, {{-3, 4}, {5, 6}, {7, 8}, {9, 10}}};
  summary.regions.equalizer_ws = {{{1, 2}, {3, 4}, {5, 6}}};
  summary.playlist_text.normal = "#00FF00";
  summary.playlist_text.font = "Arial Narrow";
  return summary;
}

// The comparison is byte for byte, so key order, the lack of spaces and the closing newline are
// all part of the format. The sheet's png is its name plus ".png", while its file keeps the
// input's spelling.
TEST(SkinJson, WritesTheSummaryAsOneLine) {
  const std::string expected =
      "{\"md5\":null,\"sha256\":null,\"inputs\":[{\"name\":\"main.bmp\",\"file\":\"Skin/MAIN.BMP\"},{\"name\":\"region.txt\",\"file\":\"Region.txt\"}],"
      "\"sheets\":[{\"file\":\"Skin/MAIN.BMP\",\"png\":\"main.png\",\"width\":275,\"height\":116}],"
      "\"vis_colors\":[" + std::string(kDefaultVisText) + "],"
      "\"regions\":{\"normal\":[[[0,0],[275,0],[275,116]],[[-3,4],[5,6],[7,8],[9,10]]],\"window_shade\":[],"
      "\"equalizer\":[],\"equalizer_ws\":[[[1,2],[3,4],[5,6]]]},"
      "\"genex_colors\":null,"
      "\"playlist_text\":{\"normal\":\"#00FF00\",\"current\":null,\"normalbg\":null,\"selectedbg\":null,"
      "\"font\":\"Arial Narrow\"}}\n";
  EXPECT_EQ(SkinJson(SmallSummary()), expected);
  // The input's digests come first.
  const Digests digests{std::string(32, 'a'), std::string(64, 'b')};
  // Only the two leading nulls may change when digests are given. The rest is cut from the first
  // expected text, starting at its "inputs" key, so both checks share one wording.
  EXPECT_EQ(SkinJson(SmallSummary(), digests),
            "{\"md5\":\"" + digests.md5 + "\",\"sha256\":\"" + digests.sha256 + "\"," + expected.substr(expected.find("\"inputs\"")));
}

TEST(SkinJson, EmptySummaryKeepsEveryKey) {
  // ordered_json keeps keys in the order of the text. The default nlohmann::json sorts them, and
  // the key comparisons below would then say nothing about what was written.
  const Json json = Json::parse(SkinJson(ClassicSummary{}));
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"md5", "sha256", "inputs", "sheets", "vis_colors", "regions", "genex_colors",
                                              "playlist_text"}));
  EXPECT_EQ(json["inputs"], Json::array());
  EXPECT_EQ(json["sheets"], Json::array());
  // Even an empty summary has a full colour table, because vis_colors starts out with the
  // defaults.
  EXPECT_EQ(json["vis_colors"].size(), 24u);
  std::vector<std::string> region_keys;
  for (const auto& item : json["regions"].items()) {
    region_keys.push_back(item.key());
    EXPECT_EQ(item.value(), Json::array()) << item.key();
  }
  EXPECT_EQ(region_keys, (std::vector<std::string>{"normal", "window_shade", "equalizer", "equalizer_ws"}));
  EXPECT_TRUE(json["genex_colors"].is_null());
  EXPECT_EQ(json["playlist_text"], Json::parse(R"({"normal":null,"current":null,"normalbg":null,"selectedbg":null,
                                                   "font":null})"));
}

TEST(SkinJson, GenexColoursByNameInPixelOrder) {
  ClassicSummary summary;
  std::array<std::optional<Rgb>, classic::kGenexColorCount> genex{};
  // The red byte carries the index, so a colour under the wrong name shows at once: entry 19 must
  // read "#13AB0F". Entries 20 and 21 stay nullopt.
  for (size_t i = 0; i < 20; ++i) genex[i] = Rgb{static_cast<uint8_t>(i), 0xAB, 0x0F};  // the last two outside
  summary.genex_colors = genex;
  // Small values show that each channel is padded to two digits: 1, 2, 255 gives "#0102FF".
  summary.vis_colors[5] = Rgb{1, 2, 255};
  const Json json = Json::parse(SkinJson(summary));
  EXPECT_EQ(json["vis_colors"][5], "#0102FF");
  const Json& colours = json["genex_colors"];
  ASSERT_TRUE(colours.is_object());
  // Unset colours still have a key, with null as its value, so the size is the full count. It must
  // match before the loop below uses i as an index into kGenexColorNames.
  ASSERT_EQ(colours.size(), classic::kGenexColorCount);
  size_t i = 0;
  for (const auto& item : colours.items()) {
    EXPECT_EQ(item.key(), classic::kGenexColorNames[i]);
    i++;
  }
  EXPECT_EQ(colours["item_background"], "#00AB0F");
  EXPECT_EQ(colours["item_text"], "#01AB0F");
  EXPECT_EQ(colours["list_background_highlighted"], "#13AB0F");
  EXPECT_TRUE(colours["list_text_selected"].is_null());
  EXPECT_TRUE(colours["list_background_selected"].is_null());
}

TEST(SkinJson, AnyBytesInNamesGiveValidJson) {
  struct Case {
    std::string name;
    std::string read_back;
  };
  // Each byte that is not part of valid UTF-8 becomes one U+FFFD, so the three bytes of the
  // surrogate give three. In "caf\xE9/" the slash after the bad byte survives. The name with a NUL
  // needs its explicit length of 9, since the literal would otherwise end after "a".
  const Case cases[] = {
      {"Skin/MAIN.BMP", "Skin/MAIN.BMP"},
      {"Sk\xFFin/main.bmp", "Sk\xEF\xBF\xBDin/main.bmp"},
      {"caf\xE9/main.bmp", "caf\xEF\xBF\xBD/main.bmp"},
      {"\xC3\xA9t\xC3\xA9/main.bmp", "\xC3\xA9t\xC3\xA9/main.bmp"},
      {"\xED\xA0\x80.bmp", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.bmp"},  // an encoded surrogate
      {std::string("a\0b\"c\\d\n\x01", 9), std::string("a\0b\"c\\d\n\x01", 9)},
      {"</script><!--", "</script><!--"},
  };
  for (const Case& c : cases) {
    ClassicSummary summary;
    summary.inputs_found = {{"main.bmp", c.name}};
    // The same name goes in as an input and as a sheet's file, as both places write it out.
    summary.sheets = {{"main", c.name, 1, 2}};
    const std::string text = SkinJson(summary);
    // back() on an empty string is undefined, so the test has to stop here.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // One case has a line feed in its name. It must come out escaped, or the first newline would
    // not be the last character.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    const Json json = Json::parse(text);  // raises on anything that is not valid JSON in UTF-8
    EXPECT_EQ(json["inputs"][0]["file"], c.read_back);
    EXPECT_EQ(json["sheets"][0]["file"], c.read_back);
    // The png name is built from the sheet's name, not from its file, so odd bytes in the file
    // name never reach it.
    EXPECT_EQ(json["sheets"][0]["png"], "main.png");
  }
}

}  // namespace
}  // namespace skinslice::batch::batch_skin_json_test
