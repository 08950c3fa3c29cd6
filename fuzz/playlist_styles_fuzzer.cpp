// Any bytes as pledit.txt: the playlist stylesheet always has the three rules in their fixed
// order, at most 13 lines joined with CR LF, and every property line is a single declaration
// whose value cannot end the rule, open a comment, close an enclosing <style> element, or leave a
// string or bracket open for what follows it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/playlist_styles.h"
#include "fuzz_check.h"
#include "platform/ini_file.h"

namespace skinslice::fuzz {
namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 2);
  }
}

// Read here without the code under test: a quote opens a string that the next equal quote
// closes; outside strings every ( and [ is closed by its own ) or ], innermost first.
bool IsBalanced(std::string_view value) {
  std::string closers;  // the closer each open bracket waits for, innermost last
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"' || c == '\'') {
      const size_t close = value.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '(' || c == '[') {
      closers.push_back(c == '(' ? ')' : ']');
    } else if (c == ')' || c == ']') {
      if (closers.empty() || closers.back() != c) return false;
      closers.pop_back();
    }
  }
  return closers.empty();
}

// Checks a property line "  <property>: <value>;" and returns its value.
std::string_view PropertyValue(std::string_view line, std::string_view property) {
  const std::string prefix = "  " + std::string(property) + ": ";
  FUZZ_CHECK(line.size() > prefix.size() + 1);
  FUZZ_CHECK(line.substr(0, prefix.size()) == prefix);
  FUZZ_CHECK(line.back() == ';');
  const std::string_view value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
  FUZZ_CHECK(!value.empty());
  FUZZ_CHECK(value.find_first_of("{}\\;\r\n") == std::string_view::npos);
  FUZZ_CHECK(value.find("/*") == std::string_view::npos);
  FUZZ_CHECK(value.find_first_of("<>") == std::string_view::npos);
  FUZZ_CHECK(IsBalanced(value));
  return value;
}

struct Rule {
  const char* selector;
  std::vector<const char*> properties;  // in the order they may appear
};

// Walks one rule from lines[at]: its selector, the properties that are present, "}". Returns
// the values found (empty for an absent property) and moves at past the rule.
std::vector<std::string_view> CheckRule(const std::vector<std::string_view>& lines, size_t& at, const Rule& rule,
                                        std::string_view input) {
  FUZZ_CHECK(at < lines.size() && lines[at] == rule.selector);
  ++at;
  std::vector<std::string_view> values;
  for (const char* property : rule.properties) {
    FUZZ_CHECK(at < lines.size());
    const std::string prefix = "  " + std::string(property) + ": ";
    if (lines[at].substr(0, prefix.size()) == prefix) {
      const std::string_view value = PropertyValue(lines[at], property);
      // A value is copied from the settings, never made up.
      FUZZ_CHECK(input.find(value) != std::string_view::npos);
      values.push_back(value);
      ++at;
    } else {
      values.emplace_back();
    }
  }
  FUZZ_CHECK(at < lines.size() && lines[at] == "}");
  ++at;
  return values;
}

}  // namespace
}  // namespace skinslice::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string text = PlaylistStylesText(TMemIniFile::FromText(input));

  FUZZ_CHECK(text.empty() || text.back() == '}');
  const std::vector<std::string_view> lines = fuzz::SplitLines(text);
  FUZZ_CHECK(lines.size() >= 6 && lines.size() <= 13);
  for (std::string_view line : lines) FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);

  size_t at = 0;
  fuzz::CheckRule(lines, at, {".skin_text {", {"color", "background-color", "font-family"}}, input);
  const auto moz = fuzz::CheckRule(lines, at, {".skin_text ::-moz-selection {", {"color", "background-color"}}, input);
  const auto standard = fuzz::CheckRule(lines, at, {".skin_text ::selection {", {"color", "background-color"}}, input);
  FUZZ_CHECK(at == lines.size());
  // Both selection rules carry the same declarations.
  FUZZ_CHECK(moz == standard);
  return 0;
}
