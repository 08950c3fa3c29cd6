#include "app/title_letters.h"

#include "app/output_files.h"
#include "imaging/bitmap_ops.h"
#include "text/line_list.h"
#include "text/text_file.h"

namespace skinslice {
namespace {

constexpr int kLetterCount = 26;
constexpr int32_t kLetterHeight = 7;

}  // namespace

void CutLetterRow(const TBitmap& sheet, int32_t row, const std::string& row_name, TIntegerDynArray& widths) {
  const uint32_t separator = PixelAt(sheet, 0, row);
  const int32_t sheet_width = sheet.Width();
  int32_t start = 1;
  for (int i = 0; i < kLetterCount; ++i) {
    const char letter = static_cast<char>('a' + i);
    // Never read at or past the right edge: a row that runs out of separators ends there.
    int32_t col = start < sheet_width ? start : sheet_width;
    while (col < sheet_width && PixelAt(sheet, col, row) != separator) ++col;
    const int32_t width = col - start > 0 ? col - start : 0;
    if (width > 0) {
      const TBitmap piece = CropBitmap(sheet, start, row, col, row + kLetterHeight);
      SaveBitmapAsPng(piece, OutputPath(row_name + "_" + letter + ".png"));
    }
    widths.push_back(width);
    start = col + 1;
  }
}

std::string LetterStylesText(const std::string& stem, const TIntegerDynArray& widths) {
  TStringDynArray lines;
  const std::string skin = ".skin_" + stem;
  for (int i = 0; i < kLetterCount; ++i) {
    const std::string letter(1, static_cast<char>('a' + i));
    AppendLine(lines, skin + "_l_" + letter + " { width: " + std::to_string(widths.at(static_cast<size_t>(i))) +
                          "px; height: 7px; background-image: url('gen_li_" + letter + ".png'); }");
    AppendLine(lines, skin + ":hover > " + skin + "_t > " + skin + "_tc > " + skin + "_tcc  > " + skin + "_tccl > " +
                          skin + "_l_" + letter + " { background-image: url('gen_la_" + letter + ".png'); }");
  }
  return JoinLines(lines, "\r\n");
}

void WriteLetterStyles(const std::string& stem, const TIntegerDynArray& widths) {
  WriteTextFile(OutputPath(stem + "_l.css"), LetterStylesText(stem, widths));
}

}  // namespace skinslice
