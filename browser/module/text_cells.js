// ---- Text in text.bmp cells --------------------------------------------------------------------

// Letters folded to lower case with accents removed (the base letters of U+00C0..U+017F below; a
// blank where a character has none), but Å Ö Ä keep their own cells; < { and > } borrow the
// bracket cells; anything else is a space.
const latinBaseLetters =
  "aaaaaa ceeeeiiii nooooo  uuuuy  " +  // U+00C0
  "aaaaaa ceeeeiiii nooooo  uuuuy y" +  // U+00E0
  "aaaaaaccccccccdd  eeeeeeeeeegggg" +  // U+0100
  "gggghh  iiiiiiiii   jjkk llllll " +  // U+0120
  "   nnnnnn   oooooo  rrrrrrssssss" +  // U+0140
  "sstttt  uuuuuuuuuuuuwwyyyzzzzzzs";   // U+0160 (U+017F, long s, is an s by compatibility)
const textCells = new Map([..."abcdefghijklmnopqrstuvwxyz0123456789"].map((ch) => [ch, ch]));
for (const [chars, name] of [['"', "dquote"], ["@", "at"], [".", "period"], [":", "colon"], ["(", "lparen"],
  [")", "rparen"], ["-", "minus"], ["'", "apos"], ["!", "bang"], ["_", "underscore"], ["+", "plus"],
  ["\\", "backslash"], ["/", "slash"], ["[<{", "lbracket"], ["]>}", "rbracket"], ["^", "caret"], ["&", "amp"],
  ["%", "percent"], [",", "comma"], ["=", "equals"], ["$", "dollar"], ["#", "hash"], ["?", "question"],
  ["*", "star"], ["\u00c5\u00e5", "a_ring"], ["\u00d6\u00f6", "o_uml"], ["\u00c4\u00e4", "a_uml"],
  ["\u2026", "ellipsis"]]) {
  for (const ch of chars) textCells.set(ch, name);
}
function textCell(ch) {
  const code = ch.codePointAt(0);
  if (code < 0x80) ch = ch.toLowerCase();
  else if (code >= 0xc0 && code < 0x180 && !textCells.has(ch)) ch = latinBaseLetters[code - 0xc0];
  return `text_${textCells.get(ch) ?? "space"}`;
}
const padLeft = (text, cells) => text.padStart(cells, " ");
const twoDigits = (n) => String(n).padStart(2, "0");

// kbps and khz as the display spells them in 3 and 2 cells.
function kbpsText(bitrate) {
  const k = Math.round(bitrate);
  if (k >= 10000) return `${padLeft(String(k)[0], 2)}C`;
  if (k >= 1000) return `${String(k).slice(0, 2)}H`;
  return padLeft(String(k), 3);
}
function khzText(rate) {
  const k = Math.round(rate);
  if (k >= 100) return String(k).slice(1, 3);
  if (k <= 10) return padLeft(String(k)[0], 2);
  return String(k);
}

// A slider's decibels to one decimal, signed.
function decibelText(e) {
  const x = Math.round(decibels(e) * 10) / 10;
  return x === 0 ? "0" : `${x > 0 ? "+" : ""}${x}`;
}
// A URL's path segment as text; one that does not decode stays as it is.
const decoded = (segment) => {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
};
const clockText = (t) => `${twoDigits(Math.floor(t / 60))}:${twoDigits(Math.floor(t % 60))}`;
