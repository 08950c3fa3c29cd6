#include "classic/title_text.h"

#include <array>
#include <cstdint>

namespace skinslice::classic {
namespace {

// The base letter of U+00C0 ... U+017F in lower case, from the canonical decomposition; a blank
// where the character has none (Æ, Ø, ß, Ł, ı, Œ...), which then shows the space cell.
constexpr std::string_view kLatinBaseLetters =
    "aaaaaa ceeeeiiii nooooo  uuuuy  "   // U+00C0
    "aaaaaa ceeeeiiii nooooo  uuuuy y"   // U+00E0
    "aaaaaaccccccccdd  eeeeeeeeeegggg"   // U+0100
    "gggghh  iiiiiiiii   jjkk llllll "   // U+0120
    "   nnnnnn   oooooo  rrrrrrssssss"   // U+0140
    "sstttt  uuuuuuuuuuuuwwyyyzzzzzz ";  // U+0160
static_assert(kLatinBaseLetters.size() == 0x180 - 0xC0);

constexpr std::string_view kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kLetterNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

std::string_view AsciiCell(char c) {
  if (c >= 'a' && c <= 'z') return kLetterNames[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterNames[c - 'A'];
  if (c >= '0' && c <= '9') return kDigitNames[c - '0'];
  switch (c) {
    case '"': return "dquote";
    case '@': return "at";
    case '.': return "period";
    case ':': return "colon";
    case '(': return "lparen";
    case ')': return "rparen";
    case '-': return "minus";
    case '\'': return "apos";
    case '!': return "bang";
    case '_': return "underscore";
    case '+': return "plus";
    case '\\': return "backslash";
    case '/': return "slash";
    case '[': case '<': case '{': return "lbracket";
    case ']': case '>': case '}': return "rbracket";
    case '^': return "caret";
    case '&': return "amp";
    case '%': return "percent";
    case ',': return "comma";
    case '=': return "equals";
    case '$': return "dollar";
    case '#': return "hash";
    case '?': return "question";
    case '*': return "star";
    default: return "space";
  }
}

// Decodes one character at text[at], advancing at; a byte that starts no well-formed sequence
// (overlong, surrogate, beyond U+10FFFF, cut short) is one character of its own.
char32_t NextCharacter(std::string_view text, size_t& at) {
  constexpr char32_t kInvalid = 0xFFFD;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at++);
  if (lead < 0x80) return lead;
  size_t length = 0;
  char32_t value = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1, value = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2, value = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3, value = lead & 0x07, min = 0x10000;
  } else {
    return kInvalid;
  }
  if (text.size() - at < length) return kInvalid;
  for (size_t i = 0; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return kInvalid;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
  at += length;
  return value;
}

}  // namespace

std::string_view TextCellFor(char32_t character) {
  if (character < 0x80) return AsciiCell(static_cast<char>(character));
  switch (character) {
    case U'Å': case U'å': return "a_ring";
    case U'Ö': case U'ö': return "o_uml";
    case U'Ä': case U'ä': return "a_uml";
    case U'…': return "ellipsis";
    default: break;
  }
  if (character >= 0xC0 && character < 0x180) return AsciiCell(kLatinBaseLetters[character - 0xC0]);
  return "space";
}

std::vector<std::string_view> TextCells(std::string_view text, size_t count) {
  std::vector<std::string_view> cells;
  cells.reserve(count);
  for (size_t at = 0; at < text.size() && cells.size() < count;) cells.push_back(TextCellFor(NextCharacter(text, at)));
  cells.resize(count, "space");
  return cells;
}

}  // namespace skinslice::classic
