#include "classic/vis_colors.h"

#include <optional>

#include "platform/blank_trim.h"

namespace skinslice::classic {

const VisColors kDefaultVisColors = {{
    {0, 0, 0},       {24, 33, 41},    {239, 49, 16},   {206, 41, 16},   {214, 90, 0},    {214, 102, 0},
    {214, 115, 0},   {198, 123, 8},   {222, 165, 24},  {214, 181, 33},  {189, 222, 41},  {148, 222, 33},
    {41, 206, 16},   {50, 190, 16},   {57, 181, 16},   {49, 156, 8},    {41, 148, 0},    {24, 132, 8},
    {255, 255, 255}, {214, 214, 222}, {181, 189, 189}, {160, 170, 175}, {148, 156, 165}, {150, 150, 150},
}};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the line from its front: blanks, then three numbers with optional blanks and at most one
// comma between neighbours.
class LineScanner {
public:
  explicit LineScanner(std::string_view line) : line_(line) {}

  std::optional<Rgb> Colour() {
    SkipBlanks();
    const std::optional<uint8_t> r = Number();
    if (!r) return std::nullopt;
    Separator();
    const std::optional<uint8_t> g = Number();
    if (!g) return std::nullopt;
    Separator();
    const std::optional<uint8_t> b = Number();
    if (!b) return std::nullopt;
    return Rgb{*r, *g, *b};  // the rest of the line is a comment or anything else
  }

private:
  void SkipBlanks() {
    while (at_ < line_.size() && IsBlankOrControl(line_[at_])) ++at_;
  }

  // Blanks, at most one comma, blanks.
  void Separator() {
    SkipBlanks();
    if (at_ < line_.size() && line_[at_] == ',') ++at_;
    SkipBlanks();
  }

  // Decimal digits, saturating at 255 so that any length of digits is read without overflow.
  std::optional<uint8_t> Number() {
    if (at_ >= line_.size() || !IsDigit(line_[at_])) return std::nullopt;
    unsigned value = 0;
    for (; at_ < line_.size() && IsDigit(line_[at_]); ++at_) {
      value = value * 10 + static_cast<unsigned>(line_[at_] - '0');
      if (value > 255) value = 256;  // stays above 255 whatever digits follow
    }
    return static_cast<uint8_t>(value > 255 ? 255 : value);
  }

  std::string_view line_;
  size_t at_ = 0;
};

}  // namespace

VisColors ReadVisColors(std::string_view text) {
  VisColors colours = kDefaultVisColors;
  size_t filled = 0;
  while (filled < colours.size() && !text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (const std::optional<Rgb> colour = LineScanner(line).Colour()) colours[filled++] = *colour;
  }
  return colours;
}

}  // namespace skinslice::classic
