#include "app/sheet_layouts.h"

#include <array>

#include "app/output_files.h"
#include "app/title_letters.h"
#include "imaging/bitmap_ops.h"
#include "text/line_list.h"

namespace skinslice {
namespace {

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

constexpr std::array kPleditLayout{
    Piece{"_tal.png", 0, 0, 25, 20},    Piece{"_tac.png", 26, 0, 126, 20},
    Piece{"_taf.png", 127, 0, 152, 20}, Piece{"_tar.png", 153, 0, 178, 20},
    Piece{"_til.png", 0, 21, 25, 41},   Piece{"_tic.png", 26, 21, 126, 41},
    Piece{"_tif.png", 127, 21, 152, 41}, Piece{"_tir.png", 153, 21, 178, 41},
    Piece{"_ml.png", 0, 42, 12, 71},    Piece{"_mr.png", 31, 42, 51, 71},
    Piece{"_bl.png", 0, 72, 125, 110},  Piece{"_br.png", 126, 72, 276, 110},
    Piece{"_bf.png", 179, 0, 204, 38},  Piece{"_bx.png", 205, 0, 280, 38},
};

constexpr std::array kVideoLayout{
    Piece{"_tal.png", 0, 0, 25, 20},    Piece{"_tac.png", 26, 0, 126, 20},
    Piece{"_taf.png", 127, 0, 152, 20}, Piece{"_tar.png", 153, 0, 178, 20},
    Piece{"_til.png", 0, 21, 25, 41},   Piece{"_tic.png", 26, 21, 126, 41},
    Piece{"_tif.png", 127, 21, 152, 41}, Piece{"_tir.png", 153, 21, 178, 41},
    Piece{"_ml.png", 127, 42, 138, 71}, Piece{"_mr.png", 139, 42, 147, 71},
    Piece{"_bl.png", 0, 42, 125, 80},   Piece{"_br.png", 0, 81, 125, 119},
    Piece{"_bf.png", 127, 81, 152, 119},
};

constexpr std::array kAvsLayout{
    Piece{"_tl.png", 15, 0, 65, 15},  Piece{"_tf.png", 66, 0, 80, 15},
    Piece{"_tr.png", 81, 0, 97, 15},  Piece{"_ml.png", 0, 16, 7, 188},
    Piece{"_mr.png", 8, 16, 14, 188}, Piece{"_bl.png", 15, 16, 65, 21},
    Piece{"_bf.png", 66, 16, 80, 21}, Piece{"_br.png", 81, 16, 97, 21},
};

constexpr int32_t kActiveLetterRow = 88;
constexpr int32_t kInactiveLetterRow = 96;

void SlicePieces(const TBitmap& sheet, const std::string& stem, std::span<const Piece> layout) {
  for (const Piece& piece : layout) {
    const TBitmap cut = CropBitmap(sheet, piece.left, piece.top, piece.right, piece.bottom);
    SaveBitmapAsPng(cut, OutputPath(stem + piece.suffix));
  }
}

void SliceSheet(const std::string& stem, std::span<const Piece> layout) {
  const TBitmap sheet = LoadBitmap32(stem + ".bmp");
  SlicePieces(sheet, stem, layout);
}

}  // namespace

std::span<const Piece> GenLayout() { return kGenLayout; }
std::span<const Piece> PleditLayout() { return kPleditLayout; }
std::span<const Piece> VideoLayout() { return kVideoLayout; }
std::span<const Piece> AvsLayout() { return kAvsLayout; }

void SliceGen(const std::string& stem) {
  const TBitmap sheet = LoadBitmap32(stem + ".bmp");
  SlicePieces(sheet, stem, kGenLayout);
  TIntegerDynArray active_widths;
  TIntegerDynArray inactive_widths;
  CutLetterRow(sheet, kActiveLetterRow, stem + "_la", active_widths);
  CutLetterRow(sheet, kInactiveLetterRow, stem + "_li", inactive_widths);
  WriteLetterStyles(stem, active_widths);
}

void SlicePledit(const std::string& stem) { SliceSheet(stem, kPleditLayout); }
void SliceVideo(const std::string& stem) { SliceSheet(stem, kVideoLayout); }
void SliceAvs(const std::string& stem) { SliceSheet(stem, kAvsLayout); }

}  // namespace skinslice
