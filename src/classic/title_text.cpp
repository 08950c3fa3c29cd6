#include "classic/title_text.h"

#include <array>
#include <cstdint>

#include "text/utf8.h"

namespace skinslice::classic {
namespace {

// The base letter of U+00C0 ... U+017F in lower case, from the canonical decomposition (for the
// long s ſ, whose form is a letter only by compatibility, that letter: s); a blank where the
// character has none (Æ, Ø, ß, Ł, ı, Œ...), which then shows the space cell.
constexpr std::string_view kLatinBaseLetters =
    "aaaaaa ceeeeiiii nooooo  uuuuy  "   // U+00C0
    "aaaaaa ceeeeiiii nooooo  uuuuy y"   // U+00E0
    "aaaaaaccccccccdd  eeeeeeeeeegggg"   // U+0100
    "gggghh  iiiiiiiii   jjkk llllll "   // U+0120
    "   nnnnnn   oooooo  rrrrrrssssss"   // U+0140
    "sstttt  uuuuuuuuuuuuwwyyyzzzzzzs";  // U+0160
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
// is one character of its own.
char32_t NextCharacter(std::string_view text, size_t& at) {
  const size_t length = Utf8SequenceLength(text, at);
  if (length == 0) {
    ++at;
    return 0xFFFD;
  }
  const char32_t character = DecodeUtf8Sequence(text, at, length);
  at += length;
  return character;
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
