// Writes the seed corpora of the fuzz targets into <dir>/<target>/: BMP files made by the test
// BMP writer (independent of the reader), settings texts, PNG-writer inputs and texts for the
// classic readers. Deterministic, so running it again reproduces the committed files.
//
//   make_fuzz_seeds fuzz/corpus
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "input_hash.h"
#include "support/bmp_writer.h"
#include "support/cursor_writer.h"

namespace {

namespace fs = std::filesystem;
using skinslice::test::BmpCompression;
using skinslice::test::BmpOptions;
using skinslice::test::BmpPicture;
using skinslice::test::WriteBmp;

// Creates the folder with its parents if need be and replaces a file of the same name. Nothing is
// ever deleted, so renaming a seed here leaves the old file in the corpus.
void Save(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  // Binary mode keeps "\n" and "\r\n" as written on every platform; text mode could change line
  // ends that some seeds exist to test.
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies by the string's length, not up to a terminator, so zero bytes and bytes above 0x7F reach
// the file unchanged.
void SaveText(const fs::path& dir, const std::string& name, const std::string& text) {
  Save(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A small picture of the given number of colours, with a pattern that RLE can both repeat and
// copy literally.
BmpPicture SmallPicture(int colours) {
  // Values are 0x00RRGGBB. The caller's colour count indexes this table by remainder, so it must
  // be 1 to 4.
  static constexpr uint32_t kColours[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  // An odd width leaves rows that need padding at most depths: 7 pixels of 24 bits are 21 bytes,
  // filled up to 24.
  BmpPicture picture{7, 5, {}};
  for (int y = 0; y < picture.height; ++y) {
    // Halving x makes pairs, and adding y shifts each row by one colour. With 4 colours row 0 is
    // 0,0,1,1,2,2,3 and row 1 is 1,1,2,2,3,3,0.
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(kColours[(x / 2 + y) % colours]);
  }
  return picture;
}

void WriteBmpReaderSeeds(const fs::path& dir) {
  // One bit per pixel can index only two colours, so the 1-bit seeds need a picture of their own.
  const BmpPicture two = SmallPicture(2);
  const BmpPicture four = SmallPicture(4);
  Save(dir, "empty.bmp", {});
  Save(dir, "info_1bit.bmp", WriteBmp(two, BmpOptions().Bits(1)));
  Save(dir, "info_4bit.bmp", WriteBmp(four, BmpOptions().Bits(4)));
  Save(dir, "info_8bit.bmp", WriteBmp(four, BmpOptions().Bits(8)));
  // Five colours are declared where 8 bits could index 256, and the picture itself uses four.
  Save(dir, "info_8bit_colours5.bmp", WriteBmp(four, BmpOptions().Bits(8).ColorsUsed(5)));
  Save(dir, "info_16bit.bmp", WriteBmp(four, BmpOptions().Bits(16)));
  Save(dir, "info_24bit.bmp", WriteBmp(four, BmpOptions().Bits(24)));
  Save(dir, "info_24bit_topdown.bmp", WriteBmp(four, BmpOptions().Bits(24).TopDown()));
  Save(dir, "info_24bit_gap.bmp", WriteBmp(four, BmpOptions().Bits(24).Gap(6)));
  Save(dir, "info_32bit.bmp", WriteBmp(four, BmpOptions().Bits(32)));
  Save(dir, "info_rle8.bmp", WriteBmp(four, BmpOptions().Bits(8).Compress(BmpCompression::kRle8)));
  Save(dir, "info_rle4.bmp", WriteBmp(four, BmpOptions().Bits(4).Compress(BmpCompression::kRle4)));
  Save(dir, "info_bitfields16.bmp", WriteBmp(four, BmpOptions().Bits(16).Compress(BmpCompression::kBitFields)));
  Save(dir, "info_bitfields32.bmp", WriteBmp(four, BmpOptions().Bits(32).Compress(BmpCompression::kBitFields)));
  // The 12-byte header has no compression field, so these seeds keep to uncompressed depths.
  Save(dir, "core_1bit.bmp", WriteBmp(two, BmpOptions().Header(12).Bits(1)));
  Save(dir, "core_8bit.bmp", WriteBmp(four, BmpOptions().Header(12).Bits(8)));
  Save(dir, "core_24bit.bmp", WriteBmp(four, BmpOptions().Header(12).Bits(24)));
  Save(dir, "v3_52_bitfields32.bmp",
       WriteBmp(four, BmpOptions().Header(52).Bits(32).Compress(BmpCompression::kBitFields)));
  Save(dir, "v3_56_bitfields16.bmp",
       WriteBmp(four, BmpOptions().Header(56).Bits(16).Compress(BmpCompression::kBitFields)));
  Save(dir, "v4_108_24bit.bmp", WriteBmp(four, BmpOptions().Header(108).Bits(24)));
  Save(dir, "v5_124_rle8.bmp", WriteBmp(four, BmpOptions().Header(124).Bits(8).Compress(BmpCompression::kRle8)));
  Save(dir, "v5_124_topdown32.bmp", WriteBmp(four, BmpOptions().Header(124).Bits(32).TopDown()));
  // After 14 bytes of file header and 40 of info header, 80 bytes leave 26 for pixels: one whole
  // row of 24 and 2 bytes of the next.
  Save(dir, "truncated_pixels.bmp", WriteBmp(four, BmpOptions().Bits(24).TruncateTo(80)));
  // Here 70 bytes leave 16 after the two headers, which is four palette entries of 4 bytes and no
  // pixels.
  Save(dir, "truncated_palette.bmp", WriteBmp(four, BmpOptions().Bits(8).TruncateTo(70)));
  // The declared size is 16 below 2 to the 32nd, so adding an offset of 16 or more to it in 32
  // bits wraps round to a small number.
  Save(dir, "image_size_large_rle8.bmp",
       WriteBmp(four, BmpOptions().Bits(8).Compress(BmpCompression::kRle8).ImageSize(0xFFFFFFF0u)));
  // Hand-made RLE8: an encoded run, a delta, an absolute run with padding, end of line, end of bitmap.
  Save(dir, "rle8_escapes.bmp",
       WriteBmp(four, BmpOptions()
                          .Bits(8)
                          .Compress(BmpCompression::kRle8)
                          .PixelData(std::vector<uint8_t>{3, 1, 0, 2, 1, 1, 0, 3, 0, 1, 2, 0, 0, 0, 9, 3, 0, 1})));
  // Traced on the 7-pixel row: 5 pixels alternating 1 and 2, then 3 literal ones (3, 0, 1), which
  // is one more than the row holds. After the end of line, a delta moves 2 right and 1 row on, 4
  // pixels alternate 2 and 1, and the bitmap ends.
  Save(
      dir, "rle4_escapes.bmp",
      WriteBmp(four, BmpOptions()
                         .Bits(4)
                         .Compress(BmpCompression::kRle4)
                         .PixelData(std::vector<uint8_t>{5, 0x12, 0, 3, 0x30, 0x10, 0, 0, 0, 2, 2, 1, 4, 0x21, 0, 1})));
}

// A sheet shaped like a gen sheet's letter rows: rows 88 and 96 hold letters of widths 1 to 4
// between separator columns of colour `separator`.
BmpPicture LetterSheet(int32_t width, int32_t height, uint32_t separator, uint32_t ink, uint32_t paper) {
  // Everything starts as paper, so pixels outside the two letter bands keep that colour. The cast
  // makes the product a size_t before it can overflow an int.
  BmpPicture sheet{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, paper)};
  for (int32_t row : {88, 96}) {
    // A sheet too short for a row simply lacks it; gen_no_row96 and gen_no_row88 rely on this.
    if (row >= height) continue;
    int32_t col = 0;
    // The loop runs 27 times, not 26, because the last letter needs a separator after it too. The
    // widths of 26 letters add up to 63, so that closing separator falls on column 63 + 26 = 89,
    // inside a sheet 96 wide.
    for (int letter = 0; letter <= 26 && col < width; ++letter) {
      // A letter is 7 rows high, the height the letter scan target checks. Clipping at the sheet's
      // end lets a 90-row sheet hold just rows 88 and 89 of the first band.
      for (int32_t y = row; y < std::min(row + 7, height); ++y)
        sheet.pixels[static_cast<size_t>(y) * width + col] = separator;
      // Widths repeat 1, 2, 3, 4, which puts the first separators at columns 0, 2, 5, 9 and 14.
      const int32_t letter_width = letter % 4 + 1;
      for (int32_t x = col + 1; x <= col + letter_width && x < width; ++x) {
        for (int32_t y = row; y < std::min(row + 7, height); ++y) {
          // Ink on diagonals makes a letter's rows differ from each other, so a letter file with
          // shifted rows or columns does not match the sheet.
          sheet.pixels[static_cast<size_t>(y) * width + x] = (x + y) % 3 == 0 ? ink : paper;
        }
      }
      col += letter_width + 1;
    }
  }
  return sheet;
}

void WriteLetterScanSeeds(const fs::path& dir) {
  const uint32_t sep = 0x00FF00FF, ink = 0x00202020, paper = 0x00C0C0C0;
  const BmpPicture sheet = LetterSheet(96, 104, sep, ink, paper);
  Save(dir, "gen_8bit.bmp", WriteBmp(sheet, BmpOptions().Bits(8)));
  Save(dir, "gen_rle8.bmp", WriteBmp(sheet, BmpOptions().Bits(8).Compress(BmpCompression::kRle8)));
  Save(dir, "gen_4bit_topdown.bmp", WriteBmp(sheet, BmpOptions().Bits(4).TopDown()));
  Save(dir, "gen_24bit.bmp", WriteBmp(sheet, BmpOptions().Bits(24)));
  // The separator's colour with another fourth byte inside a letter does not end it.
  BmpPicture fourth = sheet;
  // Only ink pixels change, from 0x00202020 to 0x7FFF00FF. In row 88 the first is column 8, the
  // last column of the third letter: a scan that compared only red, green and blue would make that
  // letter 2 wide instead of 3.
  for (size_t i = 0; i < fourth.pixels.size(); ++i) {
    if (fourth.pixels[i] == ink) fourth.pixels[i] = sep | 0x7F000000;
  }
  Save(dir, "gen_32bit_fourth_byte.bmp", WriteBmp(fourth, BmpOptions().Bits(32)));
  // Ink equals paper here, which leaves two colours, as many as one bit can index.
  Save(dir, "gen_1bit.bmp", WriteBmp(LetterSheet(96, 104, sep, paper, paper), BmpOptions().Bits(1)));
  // Column 28 is the last separator, so the ninth letter is column 29 alone and ends at the
  // sheet's edge. The 17 letters after it start past the edge and have width 0.
  Save(dir, "gen_narrow.bmp", WriteBmp(LetterSheet(30, 104, sep, ink, paper), BmpOptions().Bits(8)));
  // Row 88 can be scanned, though its letters are cut off after two rows; row 96 lies off the
  // sheet, where the target expects the scan to raise its range error.
  Save(dir, "gen_no_row96.bmp", WriteBmp(LetterSheet(96, 90, sep, ink, paper), BmpOptions().Bits(8)));
  Save(dir, "gen_no_row88.bmp", WriteBmp(LetterSheet(96, 40, sep, ink, paper), BmpOptions().Bits(8)));
  // Column 0 is the separator and no column follows, so each letter starts at the edge and has
  // width 0.
  Save(dir, "gen_one_column.bmp", WriteBmp(LetterSheet(1, 100, sep, ink, paper), BmpOptions().Bits(24)));
  // Separators side by side: every letter has width 0.
  Save(dir, "gen_all_separators.bmp", WriteBmp(LetterSheet(40, 100, sep, sep, sep), BmpOptions().Bits(8)));
}

void WritePlaylistSeeds(const fs::path& dir) {
  SaveText(dir, "sample.txt",
           "; Playlist colours\r\n[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#000000\r\n"
           "SelectedBG=#0000C6\r\nFont=Arial Narrow\r\n");
  SaveText(dir, "cases_and_blanks.txt", "[TEXT]\n  normal = #123456  \n\tfont=\"Lucida Console\"; a comment\n");
  // The section comes twice, in different case, with another section between them whose Normal
  // must not be mixed in.
  SaveText(dir, "two_sections.txt",
           "[Text]\nNormal=#111111\nCurrent=#222222\n[Other]\nNormal=x\n[text]\nNormal=#333333\n");
  SaveText(dir, "lone_cr.txt", "[Text]\rNormalBG=#000000\rSelectedBG=#FFFFFF\r");
  // A hex escape takes in every hex digit that follows; the bracket ends this one. Text starting
  // with a digit or a letter from A to F would need a split literal.
  SaveText(dir, "bom_header.txt", "\xEF\xBB\xBF[Text]\nNormal=#00FF00\n");
  SaveText(dir, "before_header.txt", "Normal=#ABCDEF\n[Text] ; comment\nFont=Tahoma\n[Text]\nFont=\n");
  // The values carry characters that mean something in a stylesheet: semicolons, braces, comment
  // marks and a backslash before a quote.
  SaveText(dir, "hostile_values.txt",
           "[Text]\nNormal=red;}body{color:red\nNormalBG=/* x */\nFont=a\\\"b\nCurrent={x}\nSelectedBG=#fff; }\n");
  // The zero byte is appended as a char, because a string built from a literal alone would stop at
  // it.
  const std::string with_nul = std::string("[Text]\nNormal=#010203\n") + '\0' + "Current=#040506\n";
  SaveText(dir, "zero_byte.txt", with_nul);
  SaveText(dir, "empty.txt", "");
  // Strings and brackets: closed ones stay, a closer inside a string does not count, and a value
  // cut at its ";" may be left open.
  SaveText(dir, "brackets_and_quotes.txt",
           "[Text]\nNormal=rgb(0, 255, 0)\nNormalBG=var(--bg, [x])\nFont=\"Lucida Console\", 'Arial (Narrow)'\n"
           "Current='a)b]'\nSelectedBG=url(\"a;b\")\n");
  SaveText(dir, "unbalanced_values.txt",
           "[Text]\nNormal=rgb(0, 255, 0\nNormalBG=a)b\nFont=\"Lucida Console\nCurrent=[(])\nSelectedBG='x\"\n");
  SaveText(dir, "nested_quotes.txt",
           "[Text]\nFont=\"a'b\", 'c\"d'\nNormal=(\"(\")\nNormalBG=[\")\"]\nCurrent=((a)[b])\nSelectedBG=(]\n");
  // Markup that could end a <style> element the stylesheet is inlined into.
  SaveText(dir, "markup_values.txt",
           "[Text]\nNormal=#00FF00</style><script>alert(1)</script>\nNormalBG=a<b\nFont=\"<b>Tahoma</b>\"\n"
           "Current=#FFFFFF>\nSelectedBG=rgb(1,2,3)\n");
}

// Texts read both as viscolor.txt and as region.txt.
void WriteClassicTextSeeds(const fs::path& dir) {
  std::string vis;
  // Line i is 10i, 255 - i, i, so the last one is 230,232,23 and every number stays within a byte.
  for (int i = 0; i < 24; ++i) vis += std::to_string(i * 10) + "," + std::to_string(255 - i) + "," + std::to_string(i) + "\r\n";
  SaveText(dir, "viscolor_24.txt", vis);
  // Among the odd lines are a trailing comma, a value over 255, an empty field, a negative number
  // and one of twenty digits, too big for 64 bits.
  SaveText(dir, "viscolor_quirks.txt",
           "\n0,0,0,\n 98 111 123\n150, 150, 150 // comment\njunk line\n300,1,2\n1 , 2 ,3\n1,,2,3\n-1,2,3\n"
           "99999999999999999999,0,0\n7\t8\t9\r\n");
  // The counts match the points: 4 + 4 needs eight pairs in the first section, and four in the
  // second. Pairs are parted by blanks, by commas or by both.
  SaveText(dir, "region_two_polygons.txt",
           "; shapes\r\n[Normal]\r\nNumPoints=4,4\r\n"
           "PointList=0,0 275,0 275,14 0,14, 3,14 272,14 272,113 3,113\r\n"
           "[WindowShade]\r\nNumPoints = 4\r\nPointList = 0,0, 275,0, 275,14, 0,14\r\n");
  // The first [normal] asks for 2 + 3 + 5 points but has five good pairs, so its third polygon
  // runs short. Other sections have a count that is no number, or no point list at all.
  SaveText(dir, "region_quirks.txt",
           "NumPoints=3\n[normal]\nnumpoints=\"2,3,5 ;note\"\npointlist=,1,1 2,2,0,0,9,0,0,9,-4,=7\n"
           "[NORMAL]\nNumPoints=3\nPointList=1,1,2,2,3,3\n[Equalizer]\nNumPoints=3,x,3\nPointList='0,0 1,0 0,1 5 5'\n"
           "[EqualizerWS]\nNumPoints=4\n[Other]\nPointList=0,0,1,1,2,2\n");
  SaveText(dir, "empty.txt", "");
}

// The PNG writer target's input: width, height, deflate level, filter set, mode; then pixels.
std::vector<uint8_t> PngInput(uint8_t w, uint8_t h, uint8_t level, uint8_t filters, uint8_t mode, size_t pixel_bytes) {
  std::vector<uint8_t> bytes{w, h, level, filters, mode};
  // The product is cut to its low byte, giving a slow ramp that wraps: 0, 7, 14, 22, 29, and 259
  // becomes 3 at index 35.
  for (size_t i = 0; i < pixel_bytes; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 / 5));
  return bytes;
}

// The same settings, with four more bytes chosen so that the target makes a noise image of them.
std::vector<uint8_t> NoiseInput(uint8_t w, uint8_t h, uint8_t level, uint8_t filters, uint8_t mode) {
  // Tries salts from 0 upwards and returns the first whose hash has a zero top byte, about one in
  // 256. Starting at 0 each time keeps the seed the same on every run.
  for (uint32_t salt = 0;; ++salt) {
    std::vector<uint8_t> bytes{w, h, level, filters, mode};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(salt >> (8 * i)));
    // The hash covers the settings as well as the salt, so changing a setting changes the four
    // bytes too. This test has to stay in step with the one in the PNG writer target.
    if ((skinslice::fuzz::InputHash(bytes) >> 24) == 0) return bytes;
  }
}

void WritePngWriterSeeds(const fs::path& dir) {
  // Width and height are stored less one, so 0, 0 is one pixel. This seed and the next carry 4
  // bytes for each pixel (3 x 2 x 4 = 24); the later ones carry fewer than their size would take.
  Save(dir, "one_pixel.bin", PngInput(0, 0, 9, 0x20, 0, 4));
  Save(dir, "three_by_two.bin", PngInput(2, 1, 9, 0x20, 0, 24));
  Save(dir, "gradient_32.bin", PngInput(31, 31, 9, 0x20, 0, 256));
  Save(dir, "noise_160x138_two_chunks.bin", NoiseInput(0, 0, 9, 0x20, 0x00));
  Save(dir, "noise_191x169_idat_limit.bin", NoiseInput(0x1F, 0x03, 1, 0x20, 0x70));
  // The filter set has one bit for each PNG filter type, None at bit 0 to Paeth at bit 4: 0x02 is
  // Sub alone and 0x1E is all five but None.
  Save(dir, "sub_only_level0.bin", PngInput(5, 5, 0, 0x02, 0, 60));
  Save(dir, "empty_filter_set.bin", PngInput(5, 5, 6, 0x00, 0, 60));
  Save(dir, "none_only.bin", PngInput(5, 5, 6, 0x01, 0, 60));
  Save(dir, "paeth_only.bin", PngInput(5, 5, 6, 0x10, 0, 60));
  Save(dir, "without_none.bin", PngInput(7, 3, 9, 0x1E, 0, 60));
}

// classic_windows: per sheet a control byte (bit 0 there, bits 1-2 the size kind, bits 3-7 the
// palette size less one), its size bytes, the palette and three pattern bytes; then the 24
// visualizer colours and the name.
struct ClassicSheetSeed {
  uint8_t kind = 1;  // 0 tiny, 1 near the usual size, 2 up to 399, 3 large
  uint16_t width = 16, height = 16;  // for kind 1, 16 is the usual size
  // Must be 1 to 32, since the count less one has five bits in the control byte.
  uint8_t colours = 8;
  bool present = true;
};

std::vector<uint8_t> ClassicWindowsInput(const std::vector<ClassicSheetSeed>& sheets, std::string_view title) {
  std::vector<uint8_t> bytes;
  // The shade runs on from sheet to sheet, so their palettes differ. It wraps at 256: the first
  // bytes are 70, 123, 176, 229 and 26.
  uint8_t shade = 17;
  for (const ClassicSheetSeed& sheet : sheets) {
    // An absent sheet is a single byte with bit 0 clear; size, palette and pattern bytes are left
    // out, and the next sheet follows at once.
    if (!sheet.present) {
      bytes.push_back(0);
      continue;
    }
    // Subtraction binds tighter than the shifts, and the shifts tighter than the bars. A default
    // sheet gives 1 + 2 + 56 = 59; kind 3 with 32 colours fills the byte at 255.
    bytes.push_back(static_cast<uint8_t>(1 | sheet.kind << 1 | (sheet.colours - 1) << 3));
    if (sheet.kind == 0 || sheet.kind == 1) {
      // These kinds store one byte a side, so a size above 255 would lose its high part.
      bytes.push_back(static_cast<uint8_t>(sheet.width));
      bytes.push_back(static_cast<uint8_t>(sheet.height));
    } else {
      for (uint16_t v : {sheet.width, sheet.height}) {
        // Low byte first: 350 is written as 0x5E, 0x01.
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
    for (int i = 0; i < 3 * sheet.colours; ++i) bytes.push_back(shade += 53);
    for (uint8_t pattern : {uint8_t{1}, uint8_t{3}, uint8_t{0}}) bytes.push_back(pattern);
  }
  // Three bytes for each of the 24 visualizer colours.
  for (int i = 0; i < 72; ++i) bytes.push_back(static_cast<uint8_t>(i * 11));
  // The length takes one byte, so a title may have at most 255 bytes.
  bytes.push_back(static_cast<uint8_t>(title.size()));
  bytes.insert(bytes.end(), title.begin(), title.end());
  return bytes;
}

void WriteClassicWindowsSeeds(const fs::path& dir) {
  constexpr size_t kSheets = 15;
  // Positions in the list of sheets; they must follow the order in which the target reads them.
  constexpr size_t kBalance = 6, kNumbers = 9, kNumsEx = 10, kEqEx = 13;
  const std::vector<ClassicSheetSeed> usual(kSheets);
  Save(dir, "usual_sizes.bin", ClassicWindowsInput(usual, "Sample Skin"));
  // Fifteen zero bytes, 72 colour bytes and a zero length make a file of 88 bytes.
  Save(dir, "none.bin", ClassicWindowsInput(std::vector<ClassicSheetSeed>(kSheets, {.present = false}), ""));
  Save(dir, "zero_by_zero.bin", ClassicWindowsInput(std::vector<ClassicSheetSeed>(kSheets, {.kind = 0, .width = 0, .height = 0}), "x"));
  Save(dir, "tiny.bin", ClassicWindowsInput(std::vector<ClassicSheetSeed>(kSheets, {.kind = 0, .width = 5, .height = 3, .colours = 2}), "ab"));
  // Width 0 lies below the usual 16 and height 32 above it, so each sheet is narrower and taller
  // than usual at once.
  Save(dir, "smaller_and_larger.bin",
       ClassicWindowsInput(std::vector<ClassicSheetSeed>(kSheets, {.width = 0, .height = 32, .colours = 3}), "\xC3\x84\xC3\xB6z"));
  Save(dir, "hundreds.bin", ClassicWindowsInput(std::vector<ClassicSheetSeed>(kSheets, {.kind = 2, .width = 350, .height = 120}), "long name of more than thirty-one characters"));
  std::vector<ClassicSheetSeed> large = usual;
  large[0] = {.kind = 3, .width = 4096, .height = 1024, .colours = 32};  // 4096 x 7: far wider
  large[12] = {.kind = 3, .width = 40, .height = 4000, .colours = 32};  // 40 x 800: far taller
  Save(dir, "large_main_and_eqmain.bin", ClassicWindowsInput(large, "big"));
  std::vector<ClassicSheetSeed> stand_ins = usual;
  stand_ins[kBalance].present = false;
  stand_ins[kEqEx].present = false;
  stand_ins[kNumsEx].present = false;
  Save(dir, "no_balance_eq_ex_nums_ex.bin", ClassicWindowsInput(stand_ins, "\xFF\xFE bad bytes"));
  std::vector<ClassicSheetSeed> only_nums_ex(kSheets, {.present = false});
  // Empty braces restore the defaults, including present = true. The next line leaves that default
  // alone too, so the numbers sheet is there as well, but with width 0.
  only_nums_ex[kNumsEx] = {};
  only_nums_ex[kNumbers] = {.kind = 0, .width = 0, .height = 7};
  Save(dir, "only_nums_ex.bin", ClassicWindowsInput(only_nums_ex, "digits"));
}

// Cursors of each bit depth, an icon, odd sizes, and animated ones (with a sequence, with the
// frames in the INFO list).
void WriteCursorSeeds(const fs::path& dir) {
  using skinslice::test::AnimatedCursorBytes;
  using skinslice::test::CursorFileBytes;
  using skinslice::test::PatternCursor;
  for (const uint16_t bits : {1, 4, 8, 24, 32}) {
    // Most are 9 by 5, so at 1 bit a row runs into a second byte; the 4-bit one has the common
    // size of 32 by 32.
    Save(dir, "cursor_" + std::to_string(bits) + "_bits.cur", CursorFileBytes(PatternCursor(bits == 4 ? 32 : 9, bits == 4 ? 32 : 5, bits)));
  }
  skinslice::test::CursorPicture icon = PatternCursor(3, 2, 8);
  // Type 1 marks an icon, where a cursor has 2; the rest of the file is built the same way.
  icon.type = 1;
  Save(dir, "icon_8_bits.cur", CursorFileBytes(icon));
  // The frames differ in size and depth, so decoding the wrong one shows at once.
  const std::vector<std::vector<uint8_t>> frames = {CursorFileBytes(PatternCursor(4, 4, 1)), CursorFileBytes(PatternCursor(5, 3, 4))};
  Save(dir, "animated.cur", AnimatedCursorBytes(frames));
  // The sequence names the second frame first, so the order shown is not the order stored.
  Save(dir, "animated_sequence.cur", AnimatedCursorBytes(frames, {1, 0}));
  Save(dir, "animated_info_list.cur", AnimatedCursorBytes(frames, {}, true));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // Each folder bears the name of the target that reads it. The calls share nothing and may run in
  // any order.
  WriteBmpReaderSeeds(root / "bmp_reader");
  WriteLetterScanSeeds(root / "letter_scan");
  WritePlaylistSeeds(root / "playlist_styles");
  WritePngWriterSeeds(root / "png_writer");
  WriteClassicTextSeeds(root / "classic_text");
  WriteClassicWindowsSeeds(root / "classic_windows");
  WriteCursorSeeds(root / "cursor_file");
  return 0;
}
