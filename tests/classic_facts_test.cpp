// Every row of the sprite, placement and title-cell tables against a second statement of the same
// facts: tests/data/classic_facts/, written from the format's description (and, for the accented
// letters, from the Unicode Character Database), never from src/classic. The series rules
// (frames, digits, text cells) are expanded here on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classic/sprite_table.h"
#include "classic/title_text.h"
#include "classic/window_layout.h"
#include "support/run_program.h"

namespace skinslice::classic::classic_facts_test {
namespace {

// The tab-separated rows of a facts file, comment lines and blank lines left out.
std::vector<std::vector<std::string>> ReadFacts(const std::string& file) {
  std::ifstream in(test::SourceDirectory() / "tests/data/classic_facts" / file);
  EXPECT_TRUE(in) << file;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  EXPECT_FALSE(rows.empty()) << file;
  return rows;
}

std::vector<int32_t> SeriesValues(const std::string& series) {
  for (const auto& row : ReadFacts("series.tsv")) {
    if (row[0] != series) continue;
    std::vector<int32_t> values;
    std::istringstream in(row[1]);
    for (int32_t v; in >> v;) values.push_back(v);
    return values;
  }
  ADD_FAILURE() << "no series " << series;
  return {};
}

struct FactSprite {
  std::string sheet;
  Rect rect;
};

// Every sprite the facts name: the plain rows, and the series expanded by their rules.
std::map<std::string, FactSprite> FactSprites() {
  std::map<std::string, FactSprite> sprites;
  for (const auto& row : ReadFacts("sprites.tsv")) {
    sprites[row[1]] = {row[0], Rect{std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4]), std::stoi(row[5])}};
  }
  for (int32_t k = 0; k < 28; ++k) {
    const std::string n = std::to_string(k);
    sprites["volume_bg_" + n] = {"volume.bmp", Rect{0, 15 * k, 68, 13}};
    sprites["balance_bg_" + n] = {"balance.bmp", Rect{9, 15 * k, 38, 13}};
    sprites["eqmain_slider_bg_" + n] = {"eqmain.bmp", Rect{13 + 15 * (k % 14), 164 + 65 * (k / 14), 14, 63}};
  }
  for (int32_t d = 0; d < 10; ++d) {
    sprites["numbers_" + std::to_string(d)] = {"numbers.bmp", Rect{9 * d, 0, 9, 13}};
    sprites["nums_ex_" + std::to_string(d)] = {"nums_ex.bmp", Rect{9 * d, 0, 9, 13}};
  }
  for (const auto& row : ReadFacts("text_cells.tsv")) {
    if (row[3] == "alias") continue;
    sprites[row[3]] = {"text.bmp", Rect{5 * std::stoi(row[2]), 6 * std::stoi(row[1]), 5, 6}};
  }
  for (const auto& row : ReadFacts("playlist_menus.tsv")) {
    const std::string menu = "pledit_" + row[0] + "_";
    sprites[menu + "bar"] = {"pledit.bmp", Rect{std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4])}};
    for (size_t i = 5; i + 4 < row.size(); i += 5) {
      sprites[menu + row[i]] = {"pledit.bmp", Rect{std::stoi(row[i + 1]), std::stoi(row[i + 2]), 22, 18}};
      sprites[menu + row[i] + "_selected"] = {"pledit.bmp", Rect{std::stoi(row[i + 3]), std::stoi(row[i + 4]), 22, 18}};
    }
  }
  return sprites;
}

// The rules of the series agree with the values the description lists beside them, so that a
// slip in either shows here rather than as a wrong sprite.
TEST(ClassicFacts, SeriesRulesGiveTheListedValues) {
  const auto expand = [](int32_t count, auto rule) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < count; ++i) values.push_back(rule(i));
    return values;
  };
  EXPECT_EQ(SeriesValues("volume_frame_tops"), expand(28, [](int32_t k) { return 15 * k; }));
  EXPECT_EQ(SeriesValues("eq_slider_column_x"), expand(14, [](int32_t c) { return 13 + 15 * c; }));
  EXPECT_EQ(SeriesValues("eq_slider_row_y"), expand(2, [](int32_t r) { return 164 + 65 * r; }));
  EXPECT_EQ(SeriesValues("digit_x"), expand(10, [](int32_t d) { return 9 * d; }));
  EXPECT_EQ(SeriesValues("eq_band_track_left"), expand(10, [](int32_t i) { return 78 + 18 * i; }));
  // The clutter bar's pressed pieces: button i in column 304 + 8i, 44 rows below its place in
  // the bar (offsets 3, 11, 18, 25, 33; heights 8, 7, 7, 8, 7).
  const std::map<std::string, FactSprite> facts = FactSprites();
  const char buttons[] = {'o', 'a', 'i', 'd', 'v'};
  const int32_t offsets[] = {3, 11, 18, 25, 33};
  const int32_t heights[] = {8, 7, 7, 8, 7};
  for (int32_t i = 0; i < 5; ++i) {
    const std::string name = std::string("titlebar_clutter_") + buttons[i] + "_pressed";
    ASSERT_EQ(facts.count(name), 1u) << name;
    EXPECT_EQ(facts.at(name).rect, (Rect{304 + 8 * i, 44 + offsets[i], 8, heights[i]})) << name;
  }
  // The transport buttons: 23-px columns, row 0 normal, row 18 pressed.
  const char* transport[] = {"prev", "play", "pause", "stop", "next"};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(facts.at(std::string("cbuttons_") + transport[i]).rect.x, 23 * i);
    EXPECT_EQ(facts.at(std::string("cbuttons_") + transport[i] + "_pressed").rect.y, 18);
  }
}

// The playlist's sheet: 23 rectangles and 37 menu pieces; the menus follow the stated rule
// (normal columns 0, 54, 104, 154, 204, selected 23 to the right, rows 111 + 19k, bars 18 px a
// shown item), and the remove menu shows its sheet's bottom row on top.
TEST(ClassicFacts, PlaylistMenusFollowTheirRule) {
  const std::map<std::string, FactSprite> facts = FactSprites();
  size_t pledit = 0;
  for (const auto& [name, fact] : facts) pledit += fact.sheet == "pledit.bmp" ? 1 : 0;
  EXPECT_EQ(pledit, 60u);
  const int32_t columns[] = {0, 54, 104, 154, 204};
  const int32_t bars[] = {48, 100, 150, 200, 250};
  size_t menu = 0;
  for (const auto& row : ReadFacts("playlist_menus.tsv")) {
    ASSERT_LT(menu, 5u);
    const size_t items = (row.size() - 5) / 5;
    EXPECT_EQ(facts.at("pledit_" + row[0] + "_bar").rect, (Rect{bars[menu], 111, 3, 18 * static_cast<int32_t>(items)}));
    std::set<int32_t> rows;
    for (size_t k = 0; k < items; ++k) {
      const std::string item = "pledit_" + row[0] + "_" + row[5 + 5 * k];
      const Rect normal = facts.at(item).rect;
      EXPECT_EQ(normal.x, columns[menu]) << item;
      EXPECT_EQ((normal.y - 111) % 19, 0) << item;
      EXPECT_EQ(facts.at(item + "_selected").rect, (Rect{normal.x + 23, normal.y, 22, 18})) << item;
      rows.insert(normal.y);
    }
    EXPECT_EQ(rows.size(), items) << row[0];
    if (row[0] == "rem") {
      EXPECT_EQ(facts.at("pledit_rem_misc").rect.y, 168);
    }
    ++menu;
  }
  EXPECT_EQ(menu, 5u);
}

// Every sprite of ours is a sprite of the facts, at the same place of the same sheet, and the
// other way round.
TEST(ClassicFacts, EverySpriteSitsWhereTheFactsSay) {
  const std::map<std::string, FactSprite> facts = FactSprites();
  std::set<std::string> ours;
  for (const Sprite& sprite : Sprites()) {
    ours.insert(sprite.name);
    const auto fact = facts.find(sprite.name);
    if (fact == facts.end()) {
      ADD_FAILURE() << sprite.name << " is not among the facts' sprites";
      continue;
    }
    EXPECT_EQ(SheetFileName(sprite.sheet), fact->second.sheet) << sprite.name;
    EXPECT_EQ(sprite.rect, fact->second.rect)
        << sprite.name << ": ours " << sprite.rect.x << "," << sprite.rect.y << " " << sprite.rect.w << "x"
        << sprite.rect.h << ", facts " << fact->second.rect.x << "," << fact->second.rect.y << " "
        << fact->second.rect.w << "x" << fact->second.rect.h;
  }
  for (const auto& [name, fact] : facts) EXPECT_EQ(ours.count(name), 1u) << name << " is missing from our table";
}

// A missing balance.bmp: every balance piece from volume.bmp, the track strip from x 0, the
// thumbs where the volume thumbs are; no other sprite has a stand-in.
TEST(ClassicFacts, OnlyTheBalancePiecesStandInFromVolume) {
  const std::map<std::string, FactSprite> facts = FactSprites();
  SheetsPresent volume_only{};
  volume_only[static_cast<size_t>(Sheet::kVolume)] = true;
  for (const Sprite& sprite : Sprites()) {
    const auto source = SourceOf(sprite, volume_only);
    if (sprite.sheet == Sheet::kVolume) continue;
    if (sprite.sheet != Sheet::kBalance) {
      EXPECT_FALSE(source.has_value()) << sprite.name;
      continue;
    }
    ASSERT_TRUE(source.has_value()) << sprite.name;
    EXPECT_EQ(source->sheet, Sheet::kVolume) << sprite.name;
    Rect want;
    if (sprite.name.starts_with("balance_bg_")) {
      want = facts.at("volume_bg_" + sprite.name.substr(11)).rect;
      want.w = 38;
    } else {
      want = facts.at("volume" + sprite.name.substr(7)).rect;
    }
    EXPECT_EQ(source->rect, want) << sprite.name;
  }
}

// The facts' element names -> ours; an element of the facts with no counterpart maps to "".
const std::map<std::string, std::string>& ElementNames() {
  static const std::map<std::string, std::string> names = {
      {"main/background", ""}, {"main/title_bar", "main_title"}, {"main/menu_button", "main_menu"},
      {"main/minimize", "main_minimize"}, {"main/collapse_button", "main_shade"}, {"main/close", "main_close"},
      {"main/clutter_bar", "main_clutter"}, {"main/clutter_o", "main_clutter_o"}, {"main/clutter_a", "main_clutter_a"},
      {"main/clutter_i", "main_clutter_i"}, {"main/clutter_d", "main_clutter_d"}, {"main/clutter_v", "main_clutter_v"},
      {"main/play_state", "main_play_state"}, {"main/work_marker", "main_work"}, {"main/time_minus", "main_time_minus"},
      {"main/time_minus_nums_ex", "main_time_minus"}, {"main/time_digit_1", "main_time_1"},
      {"main/time_digit_2", "main_time_2"}, {"main/time_digit_3", "main_time_3"}, {"main/time_digit_4", "main_time_4"},
      {"main/visualizer", "main_visualizer"}, {"main/song_title", "main_title_text"}, {"main/kbps", "main_kbps"},
      {"main/khz", "main_khz"}, {"main/mono_lamp", "main_mono"}, {"main/stereo_lamp", "main_stereo"},
      {"main/volume_track", "main_volume"}, {"main/balance_track", "main_balance"}, {"main/eq_toggle", "main_eq"},
      {"main/pl_toggle", "main_pl"}, {"main/seek_track", "main_seek"}, {"main/previous", "main_prev"},
      {"main/play", "main_play"}, {"main/pause", "main_pause"}, {"main/stop", "main_stop"}, {"main/next", "main_next"},
      {"main/eject", "main_eject"}, {"main/shuffle", "main_shuffle"}, {"main/repeat", "main_repeat"},
      {"main/about", ""},
      {"main_shade/whole_strip", "main_shaded_strip"}, {"main_shade/menu_button", "main_shaded_menu"},
      {"main_shade/minimize", "main_shaded_minimize"}, {"main_shade/close", "main_shaded_close"},
      {"main_shade/collapse_button", "main_shaded_shade"}, {"main_shade/mini_time_sign", "main_shaded_time_0"},
      {"main_shade/mini_time_1", "main_shaded_time_1"}, {"main_shade/mini_time_2", "main_shaded_time_2"},
      {"main_shade/mini_time_3", "main_shaded_time_3"}, {"main_shade/mini_time_4", "main_shaded_time_4"},
      {"main_shade/visualizer", ""}, {"main_shade/seek_track", "main_shaded_seek"}, {"main_shade/prev", ""},
      {"main_shade/play", ""}, {"main_shade/pause", ""}, {"main_shade/stop", ""}, {"main_shade/next", ""},
      {"main_shade/eject", ""},
      {"equalizer/background", ""}, {"equalizer/title_bar", "equalizer_title"},
      {"equalizer/collapse_button", "equalizer_shade"}, {"equalizer/close", "equalizer_close"},
      {"equalizer/on_button", "equalizer_on"}, {"equalizer/auto_button", "equalizer_auto"},
      {"equalizer/graph", "equalizer_graph"}, {"equalizer/preamp_line", "equalizer_preamp_line"},
      {"equalizer/presets", "equalizer_presets"}, {"equalizer/preamp_track", "equalizer_preamp"},
      {"equalizer/preamp_thumb", "equalizer_preamp_thumb"}, {"equalizer/plus_12_db", ""},
      {"equalizer/zero_db", ""}, {"equalizer/minus_12_db", ""},
      {"equalizer_shade/whole_strip", "equalizer_shaded_strip"}, {"equalizer_shade/volume_slider", ""},
      {"equalizer_shade/balance_slider", ""}, {"equalizer_shade/collapse_button", "equalizer_shaded_shade"},
      {"equalizer_shade/close", "equalizer_shaded_close"},
  };
  return names;
}

std::string OurElement(const std::string& window, const std::string& element) {
  if (element.starts_with("band_")) return "equalizer_" + element;  // band_3_track -> equalizer_band_3...
  const auto found = ElementNames().find(window + "/" + element);
  if (found == ElementNames().end()) {
    ADD_FAILURE() << window << "/" << element << " has no name of ours";
    return "";
  }
  return found->second;
}

std::string BandElement(const std::string& ours) {
  // equalizer_band_3_track -> equalizer_band_3; equalizer_band_3_thumb stays.
  return ours.ends_with("_track") ? ours.substr(0, ours.size() - 6) : ours;
}

// Where each element's box lies in its window in the default state: its placement, moved along
// a thumb's travel as the default window is drawn.
struct DefaultBox {
  Rect box;
  std::string sprite;
};
std::map<std::string, DefaultBox> DefaultBoxes(const std::vector<Placement>& placements) {
  std::map<std::string, DefaultBox> boxes;
  for (const auto& steps : {DefaultMainWindow(), DefaultEqualizerWindow()}) {
    for (const WindowStep& step : steps) {
      if (step.draw.element.empty()) continue;
      const Placement* placement = FindPlacement(placements, step.draw.element);
      if (placement == nullptr) continue;
      Rect box = placement->box;
      box.x += step.draw.dx;
      box.y += step.draw.dy;
      // The song title is spelt in text cells rather than drawn as one sprite.
      boxes[step.draw.element] = {box, step.kind == StepKind::kTitleText ? "(text glyphs)" : step.draw.sprite};
    }
  }
  return boxes;
}

// Every element of ours sits where the facts say, and every element of the facts is ours or
// named as having no element (click areas and the art of the strips).
TEST(ClassicFacts, EveryElementSitsWhereTheFactsSay) {
  const std::vector<Placement> placements = Placements(false);
  const std::vector<Placement> with_nums_ex = Placements(true);
  std::set<std::string> seen;
  for (const auto& row : ReadFacts("placements.tsv")) {
    const std::string ours = BandElement(OurElement(row[0], row[1]));
    if (ours.empty()) continue;
    const Rect want{std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4]), std::stoi(row[5])};
    const Placement* placement = FindPlacement(row[1] == "time_minus_nums_ex" ? with_nums_ex : placements, ours);
    ASSERT_NE(placement, nullptr) << ours;
    seen.insert(ours);
    // Thumbs, and the preamp line, are placed at one end of their travel; the facts give them in
    // the default state (below).
    if (placement->travel != 0) continue;
    EXPECT_EQ(placement->box, want) << row[0] << "/" << row[1] << " = " << ours << ": ours " << placement->box.x << ","
                                    << placement->box.y << " " << placement->box.w << "x" << placement->box.h;
  }
  // The thumbs: place at the low end of the value and travel.
  for (const auto& row : ReadFacts("thumbs.tsv")) {
    const std::string ours = row[0] == "main" ? "main_" + row[1]
                             : row[0] == "main_shade" ? "main_shaded_" + row[1]
                                                      : "equalizer_shaded_" + row[1];
    const Placement* placement = FindPlacement(placements, ours);
    ASSERT_NE(placement, nullptr) << ours;
    seen.insert(ours);
    EXPECT_EQ(placement->box, (Rect{std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4]), std::stoi(row[5])}))
        << ours;
    EXPECT_EQ(placement->travel, std::stoi(row[6])) << ours;
  }
  // The response curve: 109 one-pixel columns from 2 px into the graph, over the graph's rows.
  EXPECT_EQ(FindPlacement(placements, "equalizer_curve")->box, (Rect{86 + 2, 17, 109, 19}));
  seen.insert("equalizer_curve");
  // The equalizer's sliders travel 51 px (their thumbs) and the preamp line 18 rows.
  for (const Placement& placement : placements) {
    if (placement.element.starts_with("equalizer_") && placement.element.ends_with("_thumb") &&
        !placement.element.starts_with("equalizer_shaded_")) {
      EXPECT_EQ(placement.travel, 51) << placement.element;
      EXPECT_EQ(placement.box.y, 38) << placement.element << " at value 100: the top of its track";
    }
  }
  EXPECT_EQ(FindPlacement(placements, "equalizer_preamp_line")->travel, 18);
  EXPECT_EQ(FindPlacement(placements, "equalizer_preamp_line")->box, (Rect{86, 17, 113, 1}));
  for (const Placement& placement : placements) EXPECT_EQ(seen.count(placement.element), 1u) << placement.element;
}

int32_t RoundHalfUp(int32_t numerator, int32_t denominator) { return (2 * numerator + denominator) / (2 * denominator); }

// The default state (volume 78, balance 0, bands and preamp at 50): every element the facts give
// a sprite shows that sprite at the facts' place, in the facts' paint order.
TEST(ClassicFacts, DefaultWindowsShowTheFactsSpritesInPlace) {
  const std::vector<Placement> placements = Placements(false);
  const std::map<std::string, DefaultBox> boxes = DefaultBoxes(placements);
  std::vector<std::string> main_order;
  for (const auto& row : ReadFacts("placements.tsv")) {
    if (row[0] != "main" && row[0] != "equalizer") continue;  // the collapsed windows have no picture
    const std::string ours = BandElement(OurElement(row[0], row[1]));
    const std::string sprite = row[6];
    if (ours.empty()) {
      // The backgrounds are drawn over the whole window.
      const auto steps = row[0] == "main" ? DefaultMainWindow() : DefaultEqualizerWindow();
      if (sprite != "-") {
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front().draw.element, "");
        EXPECT_EQ(steps.front().draw.sprite, sprite);
      }
      continue;
    }
    const auto found = boxes.find(ours);
    if (sprite == "-") {
      EXPECT_EQ(found, boxes.end()) << ours << " draws nothing in the default state";
      continue;
    }
    ASSERT_NE(found, boxes.end()) << ours << " should show " << sprite;
    EXPECT_EQ(found->second.sprite, sprite) << ours;
    EXPECT_EQ(found->second.box, (Rect{std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4]), std::stoi(row[5])}))
        << ours;
    if (row[0] == "main") main_order.push_back(ours);
  }
  // The thumbs at the default values: volume 78 -> round(51 * 78 / 100), balance 0 -> the middle.
  EXPECT_EQ(boxes.at("main_volume_thumb").box, (Rect{107 + RoundHalfUp(51 * 78, 100), 58, 14, 11}));
  EXPECT_EQ(boxes.at("main_volume_thumb").sprite, "volume_thumb");
  EXPECT_EQ(boxes.at("main_balance_thumb").box, (Rect{177 + 12, 58, 14, 11}));
  EXPECT_EQ(boxes.at("main_balance_thumb").sprite, "balance_thumb");
  // Painted in the facts' order (their table lists the elements so): later over earlier.
  std::vector<std::string> painted;
  for (const WindowStep& step : DefaultMainWindow()) {
    if (std::find(main_order.begin(), main_order.end(), step.draw.element) != main_order.end()) {
      painted.push_back(step.draw.element);
    }
  }
  EXPECT_EQ(painted, main_order);
}

// The frame of each track at every value against the ranges the facts list.
TEST(ClassicFacts, TrackFramesAtEveryValue) {
  std::map<std::string, int32_t> rows;
  for (const auto& row : ReadFacts("frame_ranges.tsv")) {
    for (int32_t v = std::stoi(row[2]); v <= std::stoi(row[3]); ++v) {
      const int32_t frame = std::stoi(row[1]);
      ++rows[row[0]];
      if (row[0] == "volume") {
        EXPECT_EQ(VolumeFrame(v), frame) << "v " << v;
      }
      if (row[0] == "balance") {
        EXPECT_EQ(BalanceFrame(v), frame) << "b " << v;
        EXPECT_EQ(BalanceFrame(-v), frame) << "b " << -v;
      }
      if (row[0] == "equalizer") {
        EXPECT_EQ(EqualizerFrame(v), frame) << "e " << v;
      }
    }
  }
  EXPECT_EQ(rows, (std::map<std::string, int32_t>{{"balance", 101}, {"equalizer", 101}, {"volume", 101}}));
}

// Each cell of the title font: the character shows the cell the facts give it (an upper-case
// letter the lower-case one's), and the cell is where the facts put it.
TEST(ClassicFacts, EveryTitleCellAsTheFactsSay) {
  const std::map<std::string, FactSprite> facts = FactSprites();
  for (const auto& row : ReadFacts("text_cells.tsv")) {
    const char32_t character = static_cast<char32_t>(std::stoul(row[0], nullptr, 16));
    const Rect cell{5 * std::stoi(row[2]), 6 * std::stoi(row[1]), 5, 6};
    const std::string name = "text_" + std::string(TextCellFor(character));
    const Sprite* sprite = FindSprite(name);
    ASSERT_NE(sprite, nullptr) << row[0];
    EXPECT_EQ(sprite->rect, cell) << "U+" << row[0] << " shows " << name;
    if (row[3] != "alias") {
      EXPECT_EQ(name, row[3]) << "U+" << row[0];
    }
    if (character >= U'a' && character <= U'z') {
      EXPECT_EQ(TextCellFor(character - 0x20), TextCellFor(character)) << "upper-case U+" << row[0];
    }
  }
}

// U+00C0..U+017F: each letter folds to its base letter (lower case), Å Ö Ä and å ö ä keep row 2,
// anything without a base letter shows the space cell, in one cell each when spelt as UTF-8.
TEST(ClassicFacts, AccentedLettersFoldToTheirBaseLetters) {
  int32_t count = 0;
  for (const auto& row : ReadFacts("latin_folding.tsv")) {
    const char32_t character = static_cast<char32_t>(std::stoul(row[0], nullptr, 16));
    EXPECT_EQ(TextCellFor(character), row[1]) << "U+" << row[0] << " " << row[2] << " " << row[3];
    EXPECT_EQ(TextCells(row[2] + "'", 3), (std::vector<std::string_view>{row[1], "apos", "space"})) << row[2];
    ++count;
  }
  EXPECT_EQ(count, 0x180 - 0xC0);
  // Either side of the range: no letter to fold.
  EXPECT_EQ(TextCellFor(0xBF), "space");   // ¿
  EXPECT_EQ(TextCellFor(0x180), "space");  // ƀ
}

}  // namespace
}  // namespace skinslice::classic::classic_facts_test
