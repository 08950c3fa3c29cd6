/*
 * Cuts skin sheets into piece files by table. A Slice function loads its sheet and passes it with
 * a layout to SlicePieces, which first compares the sheet with the layout's extent and then crops
 * and saves row by row. The gen sheet goes further: the same loaded bitmap also yields two letter
 * rows, whose widths feed warnings and a stylesheet.
 */
#include "app/sheet_layouts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "app/conversion.h"
#include "app/title_letters.h"
#include "imaging/bitmap_ops.h"

namespace skinslice {
namespace {

// With exclusive edges a piece is right - left wide and bottom - top high: 26, 0, 51, 20 gives 25
// x 20 pixels. The piece before it ends at 25, so column 25 belongs to neither.
struct Piece {
  const char* suffix;  // output file is stem + suffix
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

// suffix, left, top, right, bottom
constexpr std::array kGenLayout{
    Piece{"_tal.png", 0, 0, 25, 20},      Piece{"_tacl.png", 26, 0, 51, 20},
    Piece{"_tacf.png", 52, 0, 77, 20},    Piece{"_tacr.png", 78, 0, 103, 20},
    Piece{"_taf.png", 104, 0, 129, 20},   Piece{"_tar.png", 130, 0, 155, 20},
    Piece{"_til.png", 0, 21, 25, 41},     Piece{"_ticl.png", 26, 21, 51, 41},
    Piece{"_ticf.png", 52, 21, 77, 41},   Piece{"_ticr.png", 78, 21, 103, 41},
    Piece{"_tif.png", 104, 21, 129, 41},  Piece{"_tir.png", 130, 21, 155, 41},
    Piece{"_bl.png", 0, 42, 125, 56},     Piece{"_br.png", 0, 57, 125, 71},
    Piece{"_bf.png", 127, 72, 152, 86},   Piece{"_ml.png", 127, 42, 138, 71},
    Piece{"_mr.png", 139, 42, 147, 71},   Piece{"_mbl.png", 158, 42, 169, 66},
    Piece{"_mbr.png", 170, 42, 178, 66},
};

// Reaches to 280 x 110, the two limits coming from different pieces: the right edge from _bx, the
// bottom from _bl and _br.
constexpr std::array kPleditLayout{
    Piece{"_tal.png", 0, 0, 25, 20},    Piece{"_tac.png", 26, 0, 126, 20},
    Piece{"_taf.png", 127, 0, 152, 20}, Piece{"_tar.png", 153, 0, 178, 20},
    Piece{"_til.png", 0, 21, 25, 41},   Piece{"_tic.png", 26, 21, 126, 41},
    Piece{"_tif.png", 127, 21, 152, 41}, Piece{"_tir.png", 153, 21, 178, 41},
    Piece{"_ml.png", 0, 42, 12, 71},    Piece{"_mr.png", 31, 42, 51, 71},
    Piece{"_bl.png", 0, 72, 125, 110},  Piece{"_br.png", 126, 72, 276, 110},
    Piece{"_bf.png", 179, 0, 204, 38},  Piece{"_bx.png", 205, 0, 280, 38},
};

// The title pieces have the same rectangles as in the pledit layout, but the frame pieces below
// them differ. The extent is 178 x 119.
constexpr std::array kVideoLayout{
    Piece{"_tal.png", 0, 0, 25, 20},    Piece{"_tac.png", 26, 0, 126, 20},
    Piece{"_taf.png", 127, 0, 152, 20}, Piece{"_tar.png", 153, 0, 178, 20},
    Piece{"_til.png", 0, 21, 25, 41},   Piece{"_tic.png", 26, 21, 126, 41},
    Piece{"_tif.png", 127, 21, 152, 41}, Piece{"_tir.png", 153, 21, 178, 41},
    Piece{"_ml.png", 127, 42, 138, 71}, Piece{"_mr.png", 139, 42, 147, 71},
    Piece{"_bl.png", 0, 42, 125, 80},   Piece{"_br.png", 0, 81, 125, 119},
    Piece{"_bf.png", 127, 81, 152, 119},
};

// The side strips run down to 188 while the bottom pieces end at 21, so the strips alone set the
// height this layout needs: 97 x 188.
constexpr std::array kAvsLayout{
    Piece{"_tl.png", 15, 0, 65, 15},  Piece{"_tf.png", 66, 0, 80, 15},
    Piece{"_tr.png", 81, 0, 97, 15},  Piece{"_ml.png", 0, 16, 7, 188},
    Piece{"_mr.png", 8, 16, 14, 188}, Piece{"_bl.png", 15, 16, 65, 21},
    Piece{"_bf.png", 66, 16, 80, 21}, Piece{"_br.png", 81, 16, 97, 21},
};

// Top pixel rows of the two letter strips. Each is 7 high, so the active one covers 88 to 94, row
// 95 is left out, and the inactive one ends before 103. The 7 must agree with kLetterHeight in
// title_letters.cpp.
constexpr int32_t kActiveLetterRow = 88;
constexpr int32_t kInactiveLetterRow = 96;
constexpr int32_t kLetterRowsBottom = kInactiveLetterRow + 7;

// A sheet smaller than its layout still gives every piece (the part off the sheet is black), but
// the skin is most likely broken, which whoever looks after it wants to know.
void WarnWhenSmallerThan(Conversion& run, const std::string& sheet_file, const TBitmap& sheet, int32_t width,
                         int32_t height) {
  // One short side is enough for the warning; a larger sheet passes, and its surplus is ignored.
  if (sheet.Width() >= width && sheet.Height() >= height) return;
  run.Warn("sheet-smaller-than-layout", sheet_file,
           "the sheet is " + std::to_string(sheet.Width()) + " x " + std::to_string(sheet.Height()) +
               " pixels; its layout reaches to " + std::to_string(width) + " x " + std::to_string(height));
}

// extra_bottom stands for content below the table's pieces, so that the size check covers it too.
// For gen the table ends at 86, but the letter rows raise the required height to 103.
void SlicePieces(Conversion& run, const TBitmap& sheet, const std::string& stem, const std::string& sheet_file,
                 std::span<const Piece> layout, int32_t extra_bottom = 0) {
  int32_t right = 0;
  int32_t bottom = extra_bottom;
  for (const Piece& piece : layout) {
    right = std::max(right, piece.right);
    bottom = std::max(bottom, piece.bottom);
  }
  // Comes before the cutting and does not stop it, so a sheet that is too small is reported ahead
  // of its pieces.
  WarnWhenSmallerThan(run, sheet_file, sheet, right, bottom);
  for (const Piece& piece : layout) {
    const TBitmap cut = CropBitmap(sheet, piece.left, piece.top, piece.right, piece.bottom);
    run.SavePiece(cut, stem + piece.suffix);
  }
}

void SliceSheet(Conversion& run, const std::string& stem, const std::string& sheet_file,
                std::span<const Piece> layout) {
  const TBitmap sheet = run.LoadSheet(sheet_file);
  SlicePieces(run, sheet, stem, sheet_file, layout);
}

}  // namespace

void SliceGen(Conversion& run, const std::string& stem, const std::string& sheet_file) {
  const TBitmap sheet = run.LoadSheet(sheet_file);
  SlicePieces(run, sheet, stem, sheet_file, kGenLayout, kLetterRowsBottom);
  // CutLetterRow appends, so each row needs its own vector, empty at the start; otherwise the
  // second row's widths would follow the first's.
  TIntegerDynArray active_widths;
  TIntegerDynArray inactive_widths;
  CutLetterRow(run, sheet, kActiveLetterRow, stem + "_la", active_widths);
  CutLetterRow(run, sheet, kInactiveLetterRow, stem + "_li", inactive_widths);
  WarnZeroWidthLetters(run, sheet_file, "active", active_widths);
  WarnZeroWidthLetters(run, sheet_file, "inactive", inactive_widths);
  // One width per letter serves both states, and it comes from the active row; the inactive widths
  // are used for the warning alone.
  WriteLetterStyles(run, stem, active_widths);
}

void SlicePledit(Conversion& run, const std::string& stem, const std::string& sheet_file) {
  SliceSheet(run, stem, sheet_file, kPleditLayout);
}
void SliceVideo(Conversion& run, const std::string& stem, const std::string& sheet_file) {
  SliceSheet(run, stem, sheet_file, kVideoLayout);
}
void SliceAvs(Conversion& run, const std::string& stem, const std::string& sheet_file) {
  SliceSheet(run, stem, sheet_file, kAvsLayout);
}

}  // namespace skinslice
