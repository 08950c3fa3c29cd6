// The playlist text stylesheet, end to end: the built program in a fresh folder, pledit.txt in,
// web/pledit.css out, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/playlist_styles.h"
#include "support/run_program.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::app_playlist_styles_test {
namespace {

using test::ReadText;
using test::RunSkinslice;
using test::TempDir;
using test::WriteText;

// Checks how the [Text] section of a settings file turns into three CSS rules, and which values
// are refused on the way. The run tests prepare a temporary folder, start the program in it and
// look at the stylesheet, the exit status and, in part, the printed output. Expected stylesheets
// come from Stylesheet() or from the constant for a run that finds no usable settings. The last
// test calls DeclarationValue directly, so its verdict on a value can be checked without the
// settings parser. Comparisons cover whole texts, so property order and line ends count as well.
const std::string kEmptyStylesheet =
    ".skin_text {\r\n}\r\n.skin_text ::-moz-selection {\r\n}\r\n.skin_text ::selection {\r\n}";

// The stylesheet for the given property lines (each without its line end).
std::string Stylesheet(const std::vector<std::string>& text_rule, const std::vector<std::string>& selection_rule) {
  std::string css = ".skin_text {";
  // The line end goes in front of each property, so an empty list leaves just the braces, and
  // Stylesheet({}, {}) equals kEmptyStylesheet.
  for (const auto& line : text_rule) css += "\r\n" + line;
  css += "\r\n}";
  // Both selection rules get the same lines, so a case states them once. The order of the two
  // selectors is part of the expected text.
  for (const char* selector : {".skin_text ::-moz-selection {", ".skin_text ::selection {"}) {
    css += "\r\n";
    css += selector;
    for (const auto& line : selection_rule) css += "\r\n" + line;
    css += "\r\n}";
  }
  // There is no line end after the last brace; adding one here would break the comparisons that
  // use this helper.
  return css;
}

TEST(PlaylistStylesRun, WithoutSettingsWritesTheThreeEmptyRules) {
  TempDir dir;
  const auto result = RunSkinslice(dir.Path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(ReadText(dir / "web" / "pledit.css"), kEmptyStylesheet);
  // Guards the constant itself against a slip in editing: 17 bytes for the first rule with its
  // line end, 34 for the -moz- rule with its line end and 27 for the last rule give 78.
  EXPECT_EQ(kEmptyStylesheet.size(), 78u);
  // Nothing else is written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "web"), {}), 1);
}

TEST(PlaylistStylesRun, SettingsFileCases) {
  const std::string full =
      "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#000000\r\nSelectedBG=#0000FF\r\n"
      "Font=Arial Narrow\r\n";
  // Properties have a fixed order that does not follow the file: Current stands second in the
  // settings but lands in the selection rules, and NormalBG comes right after Normal. Normal,
  // NormalBG and Font feed the first rule, Current and SelectedBG the other two.
  const std::string full_css = Stylesheet(
      {"  color: #00FF00;", "  background-color: #000000;", "  font-family: Arial Narrow;"},
      {"  color: #FFFFFF;", "  background-color: #0000FF;"});
  struct Case {
    const char* name;
    // A std::string rather than a char pointer, because two cases hold zero bytes and need an
    // explicit length.
    std::string settings;
    std::string expected;
  };
  // Repeated sections are not merged: in "later section wins", Font=Early disappears because the
  // second [text] replaces the first one whole. The explicit lengths count the embedded zeros: 24
  // bytes up to the zero, the zero itself and 13 bytes after it make 38, and six UTF-16 characters
  // make 12. Adjust them when changing those texts, or the literal is cut short or read past its
  // end.
  const Case cases[] = {
      {"all five keys", full, full_css},
      {"names in any letter case", "[TEXT]\r\nnormal=#111111\r\nFONT=Tahoma\r\n",
       Stylesheet({"  color: #111111;", "  font-family: Tahoma;"}, {})},
      {"blanks around = and at the ends dropped", "  [ Text ]  \r\n  Normal  =   #222222  \r\nFont = Lucida  Console \r\n",
       Stylesheet({"  color: #222222;", "  font-family: Lucida  Console;"}, {})},
      {"empty value like a missing key", "[Text]\r\nNormal=\r\nNormalBG=#333333\r\n",
       Stylesheet({"  background-color: #333333;"}, {})},
      {"later section wins", "[Text]\r\nNormal=#444444\r\nFont=Early\r\n[Other]\r\n[text]\r\nNormal=#555555\r\n",
       Stylesheet({"  color: #555555;"}, {})},
      {"later key wins", "[Text]\r\nCurrent=#666666\r\nCurrent=#777777\r\n",
       Stylesheet({}, {"  color: #777777;"})},
      {"UTF-8 byte-order mark hides the header", "\xEF\xBB\xBF[Text]\r\nNormal=#888888\r\n", kEmptyStylesheet},
      {"zero byte ends the text", std::string("[Text]\r\nNormal=#999999\r\n\0Font=Hidden\r\n", 38),
       Stylesheet({"  color: #999999;"}, {})},
      {"UTF-16 yields nothing", std::string("[\0T\0e\0x\0t\0]\0", 12), kEmptyStylesheet},
      {"lone CR and lone LF end lines", "[Text]\rNormal=#AAAAAA\nFont=Verdana",
       Stylesheet({"  color: #AAAAAA;", "  font-family: Verdana;"}, {})},
      {"keys before any section are not found", "Normal=#BBBBBB\r\n[Text]\r\nFont=Courier\r\n",
       Stylesheet({"  font-family: Courier;"}, {})},
      {"header with a trailing comment opens no section", "[Text] ; main\r\nNormal=#CCCCCC\r\n", kEmptyStylesheet},
      {"quotes kept", "[Text]\r\nFont=\"Comic Sans MS\"\r\n", Stylesheet({"  font-family: \"Comic Sans MS\";"}, {})},
      {"a number sign is no comment", "[Text]\r\n#Normal=x\r\nNormal=#DDDDDD\r\n",
       Stylesheet({"  color: #DDDDDD;"}, {})},
      // A value must not reach beyond its own declaration: a trailing ";" part is a comment, and
      // a value that could close the rule is left out.
      {"trailing comment after ;", "[Text]\r\nNormal=#00FF00 ; green\r\n", Stylesheet({"  color: #00FF00;"}, {})},
      {"value that would close the rule", "[Text]\r\nNormal=red} body {display:none\r\nFont=Tahoma\r\n",
       Stylesheet({"  font-family: Tahoma;"}, {})},
      {"value with a backslash or comment opener", "[Text]\r\nNormal=\\72 ed\r\nFont=a /* b\r\nCurrent=#EEEEEE\r\n",
       Stylesheet({}, {"  color: #EEEEEE;"})},
      {"only the first ; cuts", "[Text]\r\nNormal=#00FF00;a;b\r\n", Stylesheet({"  color: #00FF00;"}, {})},
      {"upper-case keys", "[Text]\r\nNORMALBG=#010101\r\nNORMAL=#020202\r\n",
       Stylesheet({"  color: #020202;", "  background-color: #010101;"}, {})},
      {"a [] line opens a nameless section", "[Text]\r\nNormal=#030303\r\n[]\r\nFont=Hidden\r\n",
       Stylesheet({"  color: #030303;"}, {})},
      // Balanced values stay as they are.
      {"balanced function, quotes and brackets",
       "[Text]\r\nNormal=rgb(1, 2, 3)\r\nFont=\"Joe's Font\", serif\r\nCurrent=f(\"(\")\r\nSelectedBG=a[b(c)]\r\n",
       Stylesheet({"  color: rgb(1, 2, 3);", "  font-family: \"Joe's Font\", serif;"},
                  {"  color: f(\"(\");", "  background-color: a[b(c)];"})},
      // A value that could close an inline <style> element, or that leaves a string or a bracket
      // open (or closes one it never opened), is left out; the others in the file still count.
      {"markup", "[Text]\r\nFont=x</style><script>alert(1)</script>\r\nNormal=#00FF00>\r\nCurrent=#040404\r\n",
       Stylesheet({}, {"  color: #040404;"})},
      {"open or stray brackets", "[Text]\r\nNormal=x(\r\nNormalBG=a]\r\nFont=([)]\r\nCurrent=#050505\r\n",
       Stylesheet({}, {"  color: #050505;"})},
      {"open strings", "[Text]\r\nFont=\"open\r\nNormal='x\r\nNormalBG=\"A;B\", serif\r\nSelectedBG=#060606\r\n",
       Stylesheet({}, {"  background-color: #060606;"})},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so a stylesheet left by an earlier case cannot satisfy a later
    // one.
    TempDir dir;
    WriteText(dir / "pledit.txt", c.settings);
    const auto result = RunSkinslice(dir.Path());
    EXPECT_EQ(result.exit_status, 0) << c.name;
    EXPECT_EQ(result.standard_error, "") << c.name;
    EXPECT_EQ(ReadText(dir / "web" / "pledit.css"), c.expected) << c.name;
  }
}

TEST(PlaylistStylesRun, AnUpperCaseSettingsFileIsRead) {
  TempDir dir;
  // The upper-case name is the only settings file here, so on a case-sensitive file system an
  // exact lookup of pledit.txt would give the empty rules.
  WriteText(dir / "PLEDIT.TXT", "[Text]\r\nNormal=#123456\r\n");
  const auto result = RunSkinslice(dir.Path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadText(dir / "web" / "pledit.css"), Stylesheet({"  color: #123456;"}, {}));
}

TEST(PlaylistStylesRun, ADirectoryNamedPleditTxtCountsAsAbsent) {
  TempDir dir;
  std::filesystem::create_directory(dir / "pledit.txt");
  const auto result = RunSkinslice(dir.Path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadText(dir / "web" / "pledit.css"), kEmptyStylesheet);
}

TEST(PlaylistStylesRun, ArgumentsChangeNothing) {
  TempDir plain, with_args;
  // Both folders get the same settings, so a difference in output can come only from the
  // arguments.
  for (const TempDir* dir : {&plain, &with_args}) WriteText(*dir / "pledit.txt", "[Text]\r\nFont=Arial\r\n");
  const auto a = RunSkinslice(plain.Path());
  const auto b = RunSkinslice(with_args.Path(), {"--help", "-o", "/tmp/elsewhere", "gen.bmp"});
  EXPECT_EQ(a.exit_status, 0);
  EXPECT_EQ(b.exit_status, 0);
  EXPECT_EQ(b.standard_output, "");
  // Compares the runs with each other; the stylesheet's content is checked by the cases above.
  EXPECT_EQ(ReadText(plain / "web" / "pledit.css"), ReadText(with_args / "web" / "pledit.css"));
}

TEST(PlaylistStylesRun, WebBeingAFileEndsWithTheReport) {
  TempDir dir;
  // With no sheets in the folder, the stylesheet is the output that runs into the blocked path. A
  // skin with a sheet fails earlier, on its first piece, with a different error class.
  WriteText(dir / "web", "not a folder");
  const auto result = RunSkinslice(dir.Path());
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_output, "");
  const auto report = test::ParseErrorReport(result.standard_error);
  // Must be an ASSERT, since the lines below dereference the optional.
  ASSERT_TRUE(report.has_value()) << result.standard_error;
  EXPECT_EQ(report->class_name, "EInOutError");
  EXPECT_EQ(report->message, "Invalid filename.");
  EXPECT_EQ(ReadText(dir / "web"), "not a folder");
}

TEST(DeclarationValue, KeepsOrdinaryValuesAndDropsOnesThatEscapeTheDeclaration) {
  struct Case {
    const char* value;
    // Empty means that nothing usable is left, either because the value was refused or because
    // only a comment stood there.
    const char* expected;
  };
  // The cut at the first semicolon comes before the checks: "#00FF00 ; comment { }" passes
  // although braces follow, while "A;B" in quotes is cut to an open string and refused. Brackets
  // must nest, not just match in number, so "([)]" fails with one pair of each kind. Inside a
  // string, brackets and the other quote character do not count, which lets f("(") through.
  const Case cases[] = {
      {"#00FF00", "#00FF00"},
      {"Arial Narrow", "Arial Narrow"},
      {"\"Comic Sans MS\", sans-serif", "\"Comic Sans MS\", sans-serif"},
      {"#00FF00;comment", "#00FF00"},
      {"#00FF00 ; comment { }", "#00FF00"},
      {"; only a comment", ""},
      {"red}", ""},
      {"{", ""},
      {"a\\b", ""},
      {"a /* b", ""},
      {"a / b * c", "a / b * c"},
      {"#00FF00;a;b", "#00FF00"},
      {"rgb(1, 2, 3)", "rgb(1, 2, 3)"},
      {"\"Joe's Font\", serif", "\"Joe's Font\", serif"},
      {"f(\"(\")", "f(\"(\")"},
      {"'a\"b'", "'a\"b'"},
      {"[a(b)]", "[a(b)]"},
      {"x(", ""},
      {"a]", ""},
      {"a)", ""},
      {"([)]", ""},
      {"(]", ""},
      {"\"open", ""},
      {"'open", ""},
      {"\"A;B\", serif", ""},
      {"#00FF00>", ""},
      {"x</style><script>", ""},
      {"<", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DeclarationValue(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace skinslice::app_playlist_styles_test
