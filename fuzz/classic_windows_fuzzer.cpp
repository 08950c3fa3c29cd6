// Both window pictures and classic.css from sheets of any size and content. The input gives, for
// each of the 15 sheets in turn, whether it is there, its size (tiny, near the usual, up to a few
// hundred pixels, or up to 4096 on a side), a palette of up to 32 colours and the
// pattern its pixels take from it; then the 24 visualizer colours and the skin's name (any bytes).
// Beyond never failing:
// - both pictures are 275 x 116, and every pixel is black or a colour of some sheet;
// - sheets cut to the part their layout reads, as the conversion keeps them, give the same
//   pictures as the whole sheets;
// - classic.css has, for each sprite whose sheet (or stand-in) is there, exactly the rule of its
//   rectangle in that sheet's PNG, and no rule for any other sprite; a rule for each window and
//   each element; the 24 colours; nothing but printable ASCII and balanced braces.
// region.txt is not fed: the pictures are drawn without its clip.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classic/classic_css.h"
#include "classic/sprite_table.h"
#include "classic/window_image.h"
#include "classic/window_layout.h"
#include "fuzz_check.h"
#include "input_hash.h"
#include "imaging/bitmap_ops.h"

namespace skinslice::fuzz {
namespace {

using classic::kSheetCount;
using classic::Rect;
using classic::Sheet;
using classic::SheetBitmaps;

// Beyond the near-usual sizes a sheet holds at most 32,000 pixels (as many as main.bmp: 4096 x 7,
// 7 x 4096, 178 x 178), and all the sheets of one input together 2^19. A larger block is, under
// ASan, a fresh mapping whose every page faults when drawn: sheets of 2^18 pixels made the
// harness twice as slow. What the windows do with a sheet depends on its sides against the
// part their layout reads, not on its pixel count, and every case stays: a side far longer, both
// sides a little longer (near-usual sizes), shorter, empty.
constexpr int64_t kMaxLargeSheetPixels = 32000;
constexpr int64_t kMaxInputPixels = int64_t{1} << 19;
constexpr int32_t kMargin = 16;

// The input read front to back; zeros once it runs out.
class Input {
public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() { return Byte() | static_cast<uint32_t>(Byte()) << 8; }
  std::string_view Bytes(size_t count) {
    const size_t n = std::min(count, size_ - at_);
    const std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Every 24-bit colour a sheet holds, as one bit each; cleared after each input.
class ColourSet {
public:
  void Add(uint32_t colour) {
    uint64_t& word = bits_[colour >> 6];
    if ((word & (uint64_t{1} << (colour & 63))) == 0) added_.push_back(colour);
    word |= uint64_t{1} << (colour & 63);
  }
  bool Has(uint32_t colour) const {
    return colour < (1u << 24) && (bits_[colour >> 6] & (uint64_t{1} << (colour & 63))) != 0;
  }
  void Clear() {
    for (uint32_t colour : added_) bits_[colour >> 6] = 0;
    added_.clear();
  }

private:
  std::vector<uint64_t> bits_ = std::vector<uint64_t>(size_t{1} << 18);
  std::vector<uint32_t> added_;
};

ColourSet& SheetColours() {
  static ColourSet colours;
  return colours;
}

int32_t NearUsual(int32_t usual, uint8_t byte) { return std::max(0, usual + byte % 33 - 16); }

// One sheet as the input describes it: its size, a palette of up to 32 colours, and the pattern
// its pixels take from the palette.
struct SheetDescription {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> palette;
  uint32_t a = 0, b = 0, c = 0;

  bool operator==(const SheetDescription&) const = default;
};

// The description of one sheet; nothing when the input leaves it out.
FUZZ_NO_COVERAGE std::optional<SheetDescription> ReadSheet(Input& in, Sheet sheet, int64_t& pixels_left) {
  const uint8_t control = in.Byte();
  if ((control & 1) == 0) return std::nullopt;
  const Rect usual = classic::LayoutBounds(sheet);
  SheetDescription d;
  switch ((control >> 1) & 3) {
    case 0:
      d.width = in.Byte() % 8;
      d.height = in.Byte() % 8;
      break;
    case 1:
      d.width = NearUsual(usual.w, in.Byte());
      d.height = NearUsual(usual.h, in.Byte());
      break;
    case 2:
      d.width = static_cast<int32_t>(in.Word() % 400);
      d.height = static_cast<int32_t>(in.Word() % 400);
      if (int64_t{d.width} * d.height > kMaxLargeSheetPixels) d.height = static_cast<int32_t>(kMaxLargeSheetPixels / d.width);
      break;
    default:
      d.width = static_cast<int32_t>(in.Word() % 4097);
      d.height = static_cast<int32_t>(in.Word() % 4097);
      if (int64_t{d.width} * d.height > kMaxLargeSheetPixels) d.height = static_cast<int32_t>(kMaxLargeSheetPixels / d.width);
      break;
  }
  d.palette.resize((control >> 3) + 1);
  for (uint32_t& colour : d.palette) colour = in.Byte() | uint32_t{in.Byte()} << 8 | uint32_t{in.Byte()} << 16;
  // Pixel (x, y) takes palette entry (a x + b y + c) mod n: stripes, checks or one colour.
  d.a = in.Byte();
  d.b = in.Byte();
  d.c = in.Byte();
  if (int64_t{d.width} * d.height > pixels_left) d.height = d.width == 0 ? d.height : static_cast<int32_t>(pixels_left / d.width);
  pixels_left -= int64_t{d.width} * d.height;
  return d;
}

// A sheet drawn from its description, with the colours it holds and, when the layout reads only
// part of it, that part as the conversion keeps it.
struct MadeSheet {
  SheetDescription description;
  TBitmap whole;
  std::vector<uint32_t> colours;
  std::optional<TBitmap> cut;
};

FUZZ_NO_COVERAGE void DrawSheet(Sheet sheet, MadeSheet& made) {
  const SheetDescription& d = made.description;
  const Rect usual = classic::LayoutBounds(sheet);
  TBitmap& bitmap = made.whole;
  bitmap.SetSize(d.width, d.height);
  made.colours.clear();
  made.cut.reset();
  // Drawn up to a margin past the part the layout reads, so that a rectangle reaching past that
  // part shows; the rest stays black, and a large sheet costs no more than a usual one.
  const int32_t fill_width = std::min(d.width, std::max(usual.w, 16) + kMargin);
  const int32_t fill_height = std::min(d.height, std::max(usual.h, 16) + kMargin);
  if (fill_width > 0) {
    // Row y is row (b y + c) mod n of the n rows that start at each palette entry.
    const size_t n = d.palette.size();
    std::vector<std::vector<uint32_t>> rows(n, std::vector<uint32_t>(static_cast<size_t>(fill_width)));
    for (size_t r = 0; r < n; ++r) {
      for (int32_t x = 0; x < fill_width; ++x) rows[r][static_cast<size_t>(x)] = d.palette[(d.a * static_cast<uint32_t>(x) + r) % n];
    }
    std::vector<bool> row_used(n);
    for (int32_t y = 0; y < fill_height; ++y) {
      const size_t r = (d.b * static_cast<uint32_t>(y) + d.c) % n;
      std::copy(rows[r].begin(), rows[r].end(), bitmap.ScanLine(y));
      row_used[r] = true;
    }
    // The colours the sheet holds: those of the rows it took (n pixels of a row give all of its).
    for (size_t r = 0; r < n; ++r) {
      if (!row_used[r]) continue;
      for (size_t x = 0; x < rows[r].size() && x < n; ++x) made.colours.push_back(rows[r][x]);
    }
  }
  if (!bitmap.Empty() && usual.w > 0 && usual.h > 0 && (bitmap.Width() > usual.w || bitmap.Height() > usual.h)) {
    made.cut = CropBitmap(bitmap, 0, 0, std::min(bitmap.Width(), usual.w), std::min(bitmap.Height(), usual.h));
  }
}

// The sheets of the last input, kept: a mutated input mostly describes the same sheets again, and
// drawing them (and, under ASan, first touching a fresh mapping for each large one) was a third
// of an input's time. A sheet is drawn again only when its description changed.
FUZZ_NO_COVERAGE const MadeSheet* MakeSheet(Input& in, Sheet sheet, int64_t& pixels_left) {
  static std::array<std::optional<MadeSheet>, kSheetCount> made;
  std::optional<SheetDescription> description = ReadSheet(in, sheet, pixels_left);
  if (!description) return nullptr;
  std::optional<MadeSheet>& entry = made[static_cast<size_t>(sheet)];
  if (!entry || !(entry->description == *description)) {
    entry.emplace();
    entry->description = std::move(*description);
    DrawSheet(sheet, *entry);
  }
  for (uint32_t colour : entry->colours) SheetColours().Add(colour);
  return &*entry;
}

FUZZ_NO_COVERAGE void CheckPicture(const TBitmap& picture) {
  FUZZ_CHECK(picture.Width() == classic::kWindowWidth && picture.Height() == classic::kWindowHeight);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const uint32_t* row = picture.ScanLine(y);
    // Runs of one colour are the rule: a pixel equal to the one before it was checked with it.
    uint32_t checked = 0;
    for (int32_t x = 0; x < picture.Width(); ++x) {
      if (row[x] == checked || row[x] == 0) continue;
      FUZZ_CHECK(SheetColours().Has(row[x]));
      checked = row[x];
    }
  }
}

FUZZ_NO_COVERAGE bool SamePictures(const TBitmap& one, const TBitmap& other) {
  if (one.Width() != other.Width() || one.Height() != other.Height()) return false;
  for (int32_t y = 0; y < one.Height(); ++y) {
    if (!std::equal(one.ScanLine(y), one.ScanLine(y) + one.Width(), other.ScanLine(y))) return false;
  }
  return true;
}

// A length as classic.css writes it: "0", else with its unit.
std::string Px(int32_t v) {
  if (v == 0) return "0";
  std::string length = std::to_string(v);
  length += "px";
  return length;
}

// classic.css line by line: the rule of each selector, every one inside the one @scope block that
// opens the file after its comment.
FUZZ_NO_COVERAGE void CheckRules(const std::string& css, const classic::SheetsPresent& present) {
  const size_t scope = css.find("*/\n@scope {\n");
  FUZZ_CHECK(scope != std::string::npos && css.find('{') == scope + 10);
  int depth = 0;
  for (size_t i = 0; i < css.size(); ++i) {
    const char c = css[i];
    FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7F));
    if (c == '{') ++depth;
    if (c == '}') --depth;
    FUZZ_CHECK(depth == 2 || depth == 1 || (depth == 0 && (i < scope + 10 || i + 2 >= css.size())));
  }
  FUZZ_CHECK(depth == 0);
  // Selector and rule, sorted by selector; the expected texts are built in one buffer, reused.
  static std::vector<std::pair<std::string_view, std::string_view>> rules;
  static std::string expected;
  rules.clear();
  for (size_t at = 0; at < css.size();) {
    const size_t end = std::min(css.find('\n', at), css.size());
    const std::string_view line(css.data() + at, end - at);
    const size_t brace = line.find(" {");
    if (!line.empty() && line[0] == '.' && brace != std::string_view::npos) rules.emplace_back(line.substr(0, brace), line);
    at = end + 1;
  }
  std::sort(rules.begin(), rules.end());
  FUZZ_CHECK(std::adjacent_find(rules.begin(), rules.end(), [](const auto& one, const auto& next) {
               return one.first == next.first;
             }) == rules.end());
  const auto rule_of = [&](std::string_view selector) -> std::optional<std::string_view> {
    const auto found = std::lower_bound(rules.begin(), rules.end(), selector,
                                        [](const auto& rule, std::string_view key) { return rule.first < key; });
    if (found == rules.end() || found->first != selector) return std::nullopt;
    return found->second;
  };
  for (const classic::Sprite& sprite : classic::Sprites()) {
    expected = ".skin_";
    expected += sprite.name;
    const auto rule = rule_of(expected);
    const auto source = classic::SourceOf(sprite, present);
    if (!source) {
      FUZZ_CHECK(!rule);
      continue;
    }
    FUZZ_CHECK(rule.has_value());
    const Rect& r = source->rect;
    expected += " { background: url(\"";
    expected += classic::SheetStemOf(source->sheet);
    expected += ".png\") " + Px(-r.x) + " " + Px(-r.y) + " no-repeat; width: " + Px(r.w) + "; height: " + Px(r.h) + "; }";
    FUZZ_CHECK(*rule == expected);
  }
  for (const char* window : {".skin_window_main", ".skin_window_main_shaded", ".skin_window_equalizer",
                             ".skin_window_equalizer_shaded"}) {
    FUZZ_CHECK(rule_of(window).has_value());
  }
  for (const classic::Placement& placement : classic::Placements(present[static_cast<size_t>(Sheet::kNumsEx)])) {
    expected = ".skin_at_";
    expected += placement.element;
    const auto rule = rule_of(expected);
    FUZZ_CHECK(rule.has_value());
    const Rect& b = placement.box;
    expected += " { position: absolute; left: " + Px(b.x) + "; top: " + Px(b.y) + "; width: " + Px(b.w) +
                "; height: " + Px(b.h) + ";";
    FUZZ_CHECK(rule->starts_with(expected));
  }
  FUZZ_CHECK(css.find("url(\"/") == std::string::npos);
}

// The set of sheets present, one bit a sheet.
uint32_t PresentKey(const classic::SheetsPresent& present) {
  uint32_t key = 0;
  for (size_t i = 0; i < present.size(); ++i) key |= uint32_t{present[i]} << i;
  return key;
}

// The rules depend on the sheets present alone: each set is checked in full once, then compared
// (for speed; at most a few hundred sets are kept). The colours come last, in their own block
// (no cursors are given, so none follow).
FUZZ_NO_COVERAGE void CheckCss(const std::string& css, const classic::SheetsPresent& present,
                               const classic::VisColors& colours) {
  static std::unordered_map<uint32_t, std::string> checked;
  const size_t root = css.rfind(":scope {\n");
  FUZZ_CHECK(root != std::string::npos);
  const uint32_t key = PresentKey(present);
  const auto found = checked.find(key);
  if (found != checked.end()) {
    FUZZ_CHECK(std::string_view(css).substr(0, root) == found->second);
  } else {
    CheckRules(css, present);
    if (checked.size() < 512) checked.emplace(key, css.substr(0, root));
  }
  static std::string block;
  block = ":scope {\n";
  for (size_t i = 0; i < colours.size(); ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "  --skin-vis-%zu: #%02X%02X%02X;\n", i, colours[i].r, colours[i].g, colours[i].b);
    block += line;
  }
  block += "}\n}\n";  // the colours' block, then the @scope block
  FUZZ_CHECK(std::string_view(css).substr(root) == block);
}

// Under libFuzzer one of the two windows per input, picked by a hash of the input, so that twice
// the inputs are tried; the replay composes both.
// The steps are made once: they are the same for every input.
const std::vector<std::vector<classic::WindowStep>>& WindowsToCompose([[maybe_unused]] const uint8_t* data,
                                                                      [[maybe_unused]] size_t size) {
#if defined(SKINSLICE_FUZZ_ONE_WINDOW)
  static const std::vector<std::vector<classic::WindowStep>> main_window{classic::DefaultMainWindow()};
  static const std::vector<std::vector<classic::WindowStep>> equalizer{classic::DefaultEqualizerWindow()};
  if ((InputHash(std::span<const uint8_t>(data, size)) >> 31) != 0) return equalizer;
  return main_window;
#else
  static const std::vector<std::vector<classic::WindowStep>> both{classic::DefaultMainWindow(),
                                                                  classic::DefaultEqualizerWindow()};
  return both;
#endif
}

// Under libFuzzer the stylesheet is composed for the first input of each set of sheets present and
// for one input in 16 besides: its text depends on nothing else the input varies but the colours,
// and composing it was a quarter of an input's time. The replay composes it for every input.
bool ComposeStylesheet([[maybe_unused]] const classic::SheetsPresent& present, [[maybe_unused]] const uint8_t* data,
                       [[maybe_unused]] size_t size) {
#if defined(SKINSLICE_FUZZ_ONE_WINDOW)
  static std::vector<bool> seen(size_t{1} << kSheetCount);
  const uint32_t key = PresentKey(present);
  const bool first = !seen[key];
  seen[key] = true;
  return first || (InputHash(std::span<const uint8_t>(data, size)) & 15) == 0;
#else
  return true;
#endif
}

void Run(const uint8_t* data, size_t size) {
  Input in(data, size);
  SheetColours().Clear();
  std::array<const MadeSheet*, kSheetCount> sheets{};
  int64_t pixels_left = kMaxInputPixels;
  for (size_t i = 0; i < kSheetCount; ++i) sheets[i] = MakeSheet(in, static_cast<Sheet>(i), pixels_left);
  classic::VisColors colours{};
  for (classic::Rgb& colour : colours) colour = classic::Rgb{in.Byte(), in.Byte(), in.Byte()};
  const std::string_view title = in.Bytes(in.Byte() % 64);
  const std::vector<std::vector<classic::WindowStep>>& windows = WindowsToCompose(data, size);

  // Every sheet as made, even one of no pixels (the conversion never passes those on, but the
  // pictures must not depend on it); without one, this is the case below.
  SheetBitmaps as_made{};
  bool some_empty = false;
  for (size_t i = 0; i < kSheetCount; ++i) {
    as_made[i] = sheets[i] ? &sheets[i]->whole : nullptr;
    some_empty = some_empty || (sheets[i] && sheets[i]->whole.Empty());
  }
  if (some_empty) {
    for (const auto& steps : windows) {
      CheckPicture(classic::ComposeWindow(steps, as_made, title));
    }
  }

  // As the conversion keeps them: a sheet of no pixels does not read; a sheet larger than the
  // part its layout reads is cut to that part (and one with no sprites is not kept). The cut
  // sheets must give the pictures the whole ones give.
  SheetBitmaps read{};
  SheetBitmaps cut{};
  bool some_cut = false;
  for (size_t i = 0; i < kSheetCount; ++i) {
    if (!sheets[i] || sheets[i]->whole.Empty()) continue;
    read[i] = cut[i] = &sheets[i]->whole;
    const Rect bounds = classic::LayoutBounds(static_cast<Sheet>(i));
    if (bounds.w == 0 || bounds.h == 0) {
      cut[i] = nullptr;
    } else if (sheets[i]->cut) {
      cut[i] = &*sheets[i]->cut;
      some_cut = true;
    }
  }
  const classic::SheetsPresent present = classic::PresentSheets(read);
  for (const auto& steps : windows) {
    const TBitmap from_whole = classic::ComposeWindow(steps, read, title);
    CheckPicture(from_whole);
    if (some_cut) FUZZ_CHECK(SamePictures(classic::ComposeWindow(steps, cut, title), from_whole));
  }
  if (ComposeStylesheet(present, data, size)) {
    CheckCss(classic::ClassicCss(present, colours, classic::Regions{}), present, colours);
  }
}

}  // namespace
}  // namespace skinslice::fuzz

// Each input allocates and frees a few megabytes (sheets, pictures); ASan's default quarantine of
// 256 MB keeps all that memory cold, 16 MB still holds what one input frees.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skinslice::fuzz::Run(data, size);
  return 0;
}
