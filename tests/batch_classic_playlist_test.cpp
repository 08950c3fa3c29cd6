// The playlist's part of classic/: pledit.png is pledit.bmp whole, whatever its size; classic.css
// has a class per piece of the sheet and the playlist's window boxes; pledit.txt's values are
// custom properties that carry exactly what web/pledit.css carries (read from that file as a
// page would), and skin.json lists them. One run over a folder per case.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch/batch_fixtures.h"
#include "support/bmp_writer.h"
#include "support/png_decode.h"
#include "support/skin_expectations.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_classic_playlist_test {
namespace {

namespace fs = std::filesystem;

// Colours a + b·x + c·y, a few of them or many.
BmpPicture Picture(int32_t width, int32_t height, uint32_t colours) {
  BmpPicture picture{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      picture.pixels.push_back(0x402010u + (static_cast<uint32_t>(x * 5 + y * 11) % colours) * 0x030107u);
    }
  }
  return picture;
}

void Put(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  WriteBytes(file, bytes);
}

// The five values by custom property suffix; a value that is left out is absent.
using Values = std::map<std::string, std::string>;

// What web/pledit.css declares, read as a stylesheet: the text rule's colour, background and font,
// the selection rule's colour and background.
Values PleditCssValues(const std::string& css) {
  Values values;
  std::istringstream lines(css);
  std::string rule;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.ends_with("{")) {
      rule = line;
      continue;
    }
    const size_t colon = line.find(": ");
    if (!line.starts_with("  ") || colon == std::string::npos || !line.ends_with(";")) continue;
    const std::string property = line.substr(2, colon - 2);
    const std::string value = line.substr(colon + 2, line.size() - colon - 3);
    const bool text = rule == ".skin_text {";
    const bool selection = rule == ".skin_text ::selection {";
    if (text && property == "color") values["normal"] = value;
    if (text && property == "background-color") values["normalbg"] = value;
    if (text && property == "font-family") values["font"] = value;
    if (selection && property == "color") values["current"] = value;
    if (selection && property == "background-color") values["selectedbg"] = value;
  }
  return values;
}

// The --skin-pl-* properties of classic.css, each alone on its line.
Values CustomProperties(const std::string& css) {
  Values values;
  std::istringstream lines(css);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "  --skin-pl-";
    const size_t colon = line.find(": ");
    if (!line.starts_with(prefix) || colon == std::string::npos || !line.ends_with(";")) continue;
    values[line.substr(prefix.size(), colon - prefix.size())] = line.substr(colon + 2, line.size() - colon - 3);
  }
  return values;
}

struct PlaylistCase {
  std::string name;                      // the skin's folder
  std::optional<std::string> pledit_txt;  // none: no pledit.txt
  Values expected;                        // stated from the parsing rules
  BmpPicture sheet;
};

TEST(ClassicPlaylist, SheetSpritesWindowsAndTextValues) {
  const PlaylistCase cases[] = {
      {"colours-and-a-font-with-spaces",
       "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#000000\r\nSelectedBG=#0000C6\r\nFont=Arial Narrow\r\n",
       {{"normal", "#00FF00"}, {"current", "#FFFFFF"}, {"normalbg", "#000000"}, {"selectedbg", "#0000C6"},
        {"font", "Arial Narrow"}},
       Picture(280, 186, 40)},
      {"missing-keys", "[Text]\nnormal=#112233\nFont=Tahoma\n[Other]\nCurrent=#FFFFFF\n",
       {{"normal", "#112233"}, {"font", "Tahoma"}},
       Picture(280, 190, 300)},
      {"no-pledit-txt", std::nullopt, {}, Picture(280, 257, 12)},
      {"cut-and-dropped-values",
       "[Text]\nNormal=  #ABCDEF ; extra\nCurrent=red}\nNormalBG=\nSelectedBG=rgb(1, 2, 3)\nFont='Lucida Console'\n",
       {{"normal", "#ABCDEF"}, {"selectedbg", "rgb(1, 2, 3)"}, {"font", "'Lucida Console'"}},
       Picture(150, 60, 7)},
      {"byte-order-mark", "\xEF\xBB\xBF[Text]\nNormal=#010203\n", {}, Picture(280, 186, 3)},
  };
  TempDir dir;
  std::vector<std::string> args = {"-q", "-o", "out"};
  for (const PlaylistCase& c : cases) {
    Put(dir / c.name / "pledit.bmp", WriteBmp(c.sheet));
    if (c.pledit_txt) Put(dir / c.name / "pledit.txt", Bytes(*c.pledit_txt));
    args.push_back(c.name);
  }
  // Pixel data cut short: the generic conversion says so, once.
  std::vector<uint8_t> short_sheet = WriteBmp(Picture(280, 186, 5));
  short_sheet.resize(short_sheet.size() - 3 * 280);
  Put(dir / "short" / "pledit.bmp", short_sheet);
  args.push_back("short");
  const RunResult run = RunSkinsliceBatch(dir.Path(), args);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  std::map<std::string, nlohmann::json> records;
  for (const nlohmann::json& record : ReadReport(dir / "out")) records[record["name"]] = record;

  for (const PlaylistCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(records.count(c.name), 1u);
    EXPECT_EQ(records[c.name]["outcome"], "converted");
    const fs::path classic = dir / "out" / c.name / "classic";
    EXPECT_TRUE(PngShowsPicture(classic / "pledit.png", c.sheet));
    const std::string css = ReadText(classic / "classic.css");
    const Values properties = CustomProperties(css);
    EXPECT_EQ(properties, c.expected);
    EXPECT_EQ(properties, PleditCssValues(ReadText(dir / "out" / c.name / "web" / "pledit.css")));

    // skin.json: the same values (null when left out), the sheet's size, pledit.bmp listed once.
    const auto json = nlohmann::json::parse(ReadText(classic / "skin.json"));
    for (const char* key : {"normal", "current", "normalbg", "selectedbg", "font"}) {
      const auto found = c.expected.find(key);
      EXPECT_EQ(json["playlist_text"][key], found == c.expected.end() ? nlohmann::json() : nlohmann::json(found->second))
          << key;
    }
    EXPECT_EQ(json["sheets"], nlohmann::json::array({{{"file", "pledit.bmp"},
                                                      {"png", "pledit.png"},
                                                      {"width", c.sheet.width},
                                                      {"height", c.sheet.height}}}));
    size_t listed = 0;
    for (const auto& input : json["inputs"]) listed += input["name"] == "pledit.bmp" ? 1 : 0;
    EXPECT_EQ(listed, 1u);

    // Every piece of the sheet has its class, as the other sheets' pieces have; a few written out.
    size_t classes = 0;
    std::istringstream lines(css);
    for (std::string line; std::getline(lines, line);) classes += line.starts_with(".skin_pledit_") ? 1 : 0;
    EXPECT_EQ(classes, 60u);
    for (const char* rule :
         {".skin_pledit_tal { background: url(\"pledit.png\") 0 0 no-repeat; width: 25px; height: 20px; }\n",
          ".skin_pledit_scroll_thumb_pressed { background: url(\"pledit.png\") -61px -53px no-repeat; width: 8px; "
          "height: 18px; }\n",
          ".skin_pledit_rem_misc { background: url(\"pledit.png\") -54px -168px no-repeat; width: 22px; height: 18px; }\n",
          ".skin_pledit_rem_crop_selected { background: url(\"pledit.png\") -77px -130px no-repeat; width: 22px; "
          "height: 18px; }\n",
          ".skin_pledit_rem_bar { background: url(\"pledit.png\") -100px -111px no-repeat; width: 3px; height: 72px; }\n",
          ".skin_pledit_add_bar { background: url(\"pledit.png\") -48px -111px no-repeat; width: 3px; height: 54px; }\n",
          ".skin_window_playlist { position: relative; overflow: hidden; background: var(--skin-pl-normalbg, #000); "
          "width: 275px; height: 116px; }\n",
          ".skin_window_playlist_shaded { position: relative; overflow: hidden; background: var(--skin-pl-normalbg, "
          "#000); width: 275px; height: 14px; }\n"}) {
      EXPECT_NE(css.find(rule), std::string::npos) << rule;
    }
  }

  // The sheets larger than the usual one are cut from as they are, without a word; the cut-off
  // one is used as it is, with the warning the other classic sheets give (after web/'s two).
  std::vector<std::string> codes;
  for (const auto& warning : records["cut-and-dropped-values"]["warnings"]) codes.push_back(warning["code"]);
  EXPECT_EQ(codes, (std::vector<std::string>{"sheet-smaller-than-layout", "value-left-out", "sheet-smaller-than-layout"}));
  const auto& small = records["cut-and-dropped-values"]["warnings"][2];
  EXPECT_EQ(small["file"], "pledit.bmp");
  EXPECT_TRUE(small["message"].get<std::string>().starts_with("pledit.bmp is 150 x 60: ")) << small["message"];
  EXPECT_EQ(WarningCodes(records["short"]), (std::vector<std::string>{"short-pixel-data"})) << records["short"].dump();
  EXPECT_TRUE(fs::exists(dir / "out" / "short" / "classic" / "pledit.png"));
  for (const char* name : {"missing-keys", "no-pledit-txt"}) {
    for (const auto& warning : records[name]["warnings"]) EXPECT_NE(warning["code"], "sheet-smaller-than-layout") << name;
  }
}

}  // namespace
}  // namespace skinslice::test::batch_classic_playlist_test
