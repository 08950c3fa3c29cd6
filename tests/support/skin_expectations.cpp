/*
 * Holds what the tests expect of the converter's output and compares written files with it. Fixed
 * tables give each sheet's pieces by file-name suffix and sheet coordinates, and the expected file
 * names are built from them; letter widths are measured from the sheet itself and go into the
 * expected stylesheet text. The PNG checks decode a written file and compare it pixel by pixel
 * with the source picture, stopping at the first difference so that the assertion message can name
 * it. ParseErrorReport takes a printed error report apart and accepts one exact layout.
 */
#include "support/skin_expectations.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "support/png_decode.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace skinslice::test {
namespace {

// The "_ti" pieces repeat the x ranges of the "_ta" pieces 21 rows lower: "_tal" starts at (0, 0)
// and "_til" at (0, 21). A change to one title row usually needs the same change in the other.
const std::vector<ExpectedPiece>& GenPieces() {
  static const std::vector<ExpectedPiece> layout = {
    {"_tal.png", 0, 0, 25, 20},     {"_tacl.png", 26, 0, 51, 20},   {"_tacf.png", 52, 0, 77, 20},
    {"_tacr.png", 78, 0, 103, 20},  {"_taf.png", 104, 0, 129, 20},  {"_tar.png", 130, 0, 155, 20},
    {"_til.png", 0, 21, 25, 41},    {"_ticl.png", 26, 21, 51, 41},  {"_ticf.png", 52, 21, 77, 41},
    {"_ticr.png", 78, 21, 103, 41}, {"_tif.png", 104, 21, 129, 41}, {"_tir.png", 130, 21, 155, 41},
    {"_bl.png", 0, 42, 125, 56},    {"_br.png", 0, 57, 125, 71},    {"_bf.png", 127, 72, 152, 86},
    {"_ml.png", 127, 42, 138, 71},  {"_mr.png", 139, 42, 147, 71},  {"_mbl.png", 158, 42, 169, 66},
    {"_mbr.png", 170, 42, 178, 66},
  };
  return layout;
}

// The title pieces have the same coordinates as in VideoPieces, but the side and bottom pieces
// differ, and "_bf" and "_bx" lie to the right of the title rows, from x 179 on.
const std::vector<ExpectedPiece>& PleditPieces() {
  static const std::vector<ExpectedPiece> layout = {
    {"_tal.png", 0, 0, 25, 20},    {"_tac.png", 26, 0, 126, 20},   {"_taf.png", 127, 0, 152, 20},
    {"_tar.png", 153, 0, 178, 20}, {"_til.png", 0, 21, 25, 41},    {"_tic.png", 26, 21, 126, 41},
    {"_tif.png", 127, 21, 152, 41}, {"_tir.png", 153, 21, 178, 41}, {"_ml.png", 0, 42, 12, 71},
    {"_mr.png", 31, 42, 51, 71},   {"_bl.png", 0, 72, 125, 110},   {"_br.png", 126, 72, 276, 110},
    {"_bf.png", 179, 0, 204, 38},  {"_bx.png", 205, 0, 280, 38},
  };
  return layout;
}

// Serves both "video" and "mb", so an edit here changes what is expected of both sheets.
const std::vector<ExpectedPiece>& VideoPieces() {
  static const std::vector<ExpectedPiece> layout = {
    {"_tal.png", 0, 0, 25, 20},     {"_tac.png", 26, 0, 126, 20},   {"_taf.png", 127, 0, 152, 20},
    {"_tar.png", 153, 0, 178, 20},  {"_til.png", 0, 21, 25, 41},    {"_tic.png", 26, 21, 126, 41},
    {"_tif.png", 127, 21, 152, 41}, {"_tir.png", 153, 21, 178, 41}, {"_ml.png", 127, 42, 138, 71},
    {"_mr.png", 139, 42, 147, 71},  {"_bl.png", 0, 42, 125, 80},    {"_br.png", 0, 81, 125, 119},
    {"_bf.png", 127, 81, 152, 119},
  };
  return layout;
}

// This sheet has a single set of top pieces, with no "_ta" and "_ti" pair, and its side pieces
// stand left of the others, below x 15.
const std::vector<ExpectedPiece>& AvsPieces() {
  static const std::vector<ExpectedPiece> layout = {
    {"_tl.png", 15, 0, 65, 15},  {"_tf.png", 66, 0, 80, 15},  {"_tr.png", 81, 0, 97, 15},
    {"_ml.png", 0, 16, 7, 188},  {"_mr.png", 8, 16, 14, 188}, {"_bl.png", 15, 16, 65, 21},
    {"_bf.png", 66, 16, 80, 21}, {"_br.png", 81, 16, 97, 21},
  };
  return layout;
}

// Replaces every "$S", "$L" and "$W" of a line template.
std::string FillIn(std::string line, const std::string& stem, char letter, int32_t width) {
  const std::pair<std::string, std::string> fields[] = {
      {"$S", stem}, {"$L", std::string(1, letter)}, {"$W", std::to_string(width)}};
  for (const auto& [mark, value] : fields) {
    // The search goes on behind the inserted value, so a value that contained its own mark could
    // not make the loop endless. With stem "gen" and letter 'a', ".skin_$S_l_$L" becomes
    // ".skin_gen_l_a".
    for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + value.size())) {
      line.replace(at, mark.size(), value);
    }
  }
  return line;
}

}  // namespace

// Each stem here needs a branch in ExpectedLayout, which throws for a stem it does not know.
const std::vector<std::string>& SheetStems() {
  static const std::vector<std::string> stems = {"gen", "pledit", "video", "mb", "avs"};
  return stems;
}

const std::vector<ExpectedPiece>& ExpectedLayout(const std::string& stem) {
  // Function-local tables: tests build their case tables from these during static initialisation.
  if (stem == "gen") return GenPieces();
  if (stem == "pledit") return PleditPieces();
  if (stem == "video" || stem == "mb") return VideoPieces();
  if (stem == "avs") return AvsPieces();
  throw std::invalid_argument("no layout for " + stem);
}

std::vector<std::string> PieceFileNames(const std::string& stem) {
  std::vector<std::string> names;
  for (const ExpectedPiece& piece : ExpectedLayout(stem)) names.push_back(stem + piece.suffix);
  return names;
}

// The row name is the part before the letter: "gen_li" gives "gen_li_a.png" to "gen_li_z.png".
std::vector<std::string> LetterFileNames(const std::string& row_name) {
  std::vector<std::string> names;
  for (char letter = 'a'; letter <= 'z'; ++letter) names.push_back(row_name + "_" + letter + ".png");
  return names;
}

std::filesystem::path SampleSkinDirectory() { return SourceDirectory() / "examples" / "sample-skin"; }

// An empty list of names means the whole sample folder. The target folder must exist and must not
// yet hold a file of the same name, since copy_file throws rather than overwrite; a name listed
// twice therefore throws too.
void CopySampleSkin(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  if (names.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(SampleSkinDirectory())) {
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    }
    return;
  }
  for (const std::string& name : names) std::filesystem::copy_file(SampleSkinDirectory() / name, dir / name);
}

// Keys are bare file names within web/, and subfolders are not entered. A missing web/ gives an
// empty map, so a run that wrote nothing can be compared like any other.
std::map<std::string, std::vector<uint8_t>> ReadOutputFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  if (!std::filesystem::is_directory(dir / "web")) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "web")) {
    // A directory in web/ (an obstacle a test planted) is listed with no bytes.
    std::vector<uint8_t> bytes = entry.is_regular_file() ? ReadBytes(entry.path()) : std::vector<uint8_t>{};
    files[entry.path().filename().string()] = std::move(bytes);
  }
  return files;
}

// The colour at x 0 of the row is taken as the separator, and each letter is the run of other
// colours up to the next separator. With S for the separator, the row S A A A S B B S gives 3 for
// 'a' (x 1 to 3) and 2 for 'b' (x 5 and 6). The result has 26 entries even when the sheet ends
// early.
std::vector<int32_t> MeasureLetterWidths(const BmpPicture& sheet, int32_t row) {
  const uint32_t separator = sheet.At(0, row);
  std::vector<int32_t> widths;
  int32_t x = 1;
  for (int letter = 0; letter < 26; ++letter) {
    const int32_t start = x;
    while (x < sheet.width && sheet.At(x, row) != separator) ++x;
    // Past the right edge the start runs ahead of the width: once a letter has ended at x = width,
    // the next starts at width + 1 and the difference is -1, which becomes 0.
    widths.push_back(std::max(0, std::min(x, sheet.width) - start));
    ++x;
  }
  return widths;
}

// Gives two lines per letter, parted by CRLF with none after the last. The images are named gen_li
// and gen_la whatever the stem is; the stem changes only the class names.
std::string ExpectedLetterStylesheet(const std::string& stem, const std::vector<int32_t>& widths) {
  const std::string plain =
      ".skin_$S_l_$L { width: $Wpx; height: 7px; background-image: url('gen_li_$L.png'); }";
  const std::string hover =
      ".skin_$S:hover > .skin_$S_t > .skin_$S_tc > .skin_$S_tcc  > .skin_$S_tccl > .skin_$S_l_$L "
      "{ background-image: url('gen_la_$L.png'); }";
  std::string text;
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('a' + i);
    if (i > 0) text += "\r\n";
    // The hover template has no "$W", so the 0 passed for it is never used. Fewer than 26 widths
    // make at() throw.
    text += FillIn(plain, stem, letter, widths.at(static_cast<size_t>(i))) + "\r\n" + FillIn(hover, stem, letter, 0);
  }
  return text;
}

::testing::AssertionResult PngShowsSheetPart(const std::filesystem::path& png_file, const BmpPicture& sheet,
                                             int32_t left, int32_t top, int32_t width, int32_t height) {
  if (!std::filesystem::is_regular_file(png_file)) {
    return ::testing::AssertionFailure() << png_file.filename() << " was not written";
  }
  DecodedPng png;
  try {
    png = DecodePngFile(png_file);
  } catch (const std::exception& error) {
    return ::testing::AssertionFailure() << png_file.filename() << " does not decode: " << error.what();
  }
  if (png.width != static_cast<uint32_t>(width) || png.height != static_cast<uint32_t>(height)) {
    return ::testing::AssertionFailure() << png_file.filename() << " is " << png.width << "x" << png.height
                                         << ", expected " << width << "x" << height;
  }
  // Colour type 2 is PNG's truecolour without alpha, so a palette or RGBA file fails here even if
  // its colours match.
  if (png.bit_depth != 8 || png.color_type != 2) {
    return ::testing::AssertionFailure() << png_file.filename() << " has bit depth " << png.bit_depth
                                         << " and colour type " << png.color_type << ", expected 8-bit RGB";
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t sx = left + x, sy = top + y;
      // The part may reach beyond the sheet on any side; pixels out there are expected to be
      // black, and At is not called for them.
      const bool inside = sx >= 0 && sy >= 0 && sx < sheet.width && sy < sheet.height;
      const uint32_t expected = inside ? sheet.At(sx, sy) & 0xFFFFFF : 0;
      const uint32_t actual = png.Rgb(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      if (actual != expected) {
        return ::testing::AssertionFailure() << png_file.filename() << " pixel (" << x << ", " << y << ") is 0x"
                                             << std::hex << actual << ", expected 0x" << expected
                                             << " from the sheet at (" << std::dec << sx << ", " << sy << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Accepts "Exception CLASS in module skinslice at 0040ABCD.", CRLF, a one-line message and two
// CRLFs, and returns nothing for any other text. The address is exactly eight digits with capital
// A to F, so stoul cannot fail on it and the value fits 32 bits.
std::optional<ErrorReport> ParseErrorReport(const std::string& text) {
  const std::string head = "Exception ";
  const std::string module = " in module skinslice at ";
  if (!text.starts_with(head)) return std::nullopt;
  const size_t module_at = text.find(module);
  if (module_at == std::string::npos) return std::nullopt;
  const size_t address_at = module_at + module.size();
  // Eleven characters are the eight digits and the ".", CR and LF after them.
  if (text.size() < address_at + 11) return std::nullopt;
  for (size_t i = address_at; i < address_at + 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])) && (text[i] < 'A' || text[i] > 'F')) return std::nullopt;
  }
  if (text.compare(address_at + 8, 3, ".\r\n") != 0) return std::nullopt;
  const size_t message_at = address_at + 11;
  // The length test keeps the address line's own CRLF from counting as part of the ending. Without
  // it, a text with just one more CRLF after that line would pass ends_with, and the message
  // length below would wrap round to a huge number. An empty message is accepted.
  if (!text.ends_with("\r\n\r\n") || text.size() < message_at + 4) return std::nullopt;
  ErrorReport report{text.substr(head.size(), module_at - head.size()),
                     static_cast<uint32_t>(std::stoul(text.substr(address_at, 8), nullptr, 16)),
                     text.substr(message_at, text.size() - 4 - message_at)};
  // This also catches a report without a class name: in "Exception in module skinslice at ..." the
  // blank before "in" belongs to both head and module, so module_at is 9, the length 9 - 10 wraps,
  // and class_name takes the rest of the text, blanks included.
  if (report.class_name.empty() || report.class_name.find_first_of(" \r\n") != std::string::npos ||
      report.message.find_first_of("\r\n") != std::string::npos) {
    return std::nullopt;
  }
  return report;
}

::testing::AssertionResult PngShowsPicture(const std::filesystem::path& png_file, const BmpPicture& picture) {
  // Unlike PngShowsSheetPart, a file that does not decode throws out of here instead of giving a
  // failed assertion, and bit depth and colour type are not compared.
  const DecodedPng decoded = DecodePngFile(png_file);
  if (decoded.width != static_cast<uint32_t>(picture.width) || decoded.height != static_cast<uint32_t>(picture.height)) {
    return ::testing::AssertionFailure() << png_file << " is " << decoded.width << " x " << decoded.height;
  }
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      if (decoded.Rgb(x, y) != (picture.At(x, y) & 0xFFFFFF)) {
        return ::testing::AssertionFailure() << png_file << " differs at " << x << "," << y;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace skinslice::test
