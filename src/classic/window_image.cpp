#include "classic/window_image.h"

#include <algorithm>
#include <cmath>

#include "classic/title_text.h"

namespace skinslice::classic {
namespace {

constexpr int32_t kCurveColumns = 109;
constexpr int32_t kCurveRows = 19;
constexpr int32_t kBandSpacing = 12;

// Copies the part of source_rect (in sheet) that lies inside the sheet, the clip box and the
// target, to (left, top) of target.
void CopyRect(TBitmap& target, const TBitmap& sheet, const Rect& source_rect, int32_t left, int32_t top, const Rect& clip) {
  const int32_t x0 = std::max({left, clip.x, 0, left - source_rect.x});
  const int32_t y0 = std::max({top, clip.y, 0, top - source_rect.y});
  const int32_t x1 = std::min({left + source_rect.w, clip.x + clip.w, target.Width(),
                               left - source_rect.x + sheet.Width()});
  const int32_t y1 = std::min({top + source_rect.h, clip.y + clip.h, target.Height(),
                               top - source_rect.y + sheet.Height()});
  // Nothing to copy: a sheet with rows but no columns has no scan line to read.
  if (x0 >= x1 || y0 >= y1) return;
  for (int32_t y = y0; y < y1; ++y) {
    const uint32_t* from = sheet.ScanLine(y - top + source_rect.y);
    uint32_t* to = target.ScanLine(y);
    for (int32_t x = x0; x < x1; ++x) to[x] = from[x - left + source_rect.x];
  }
}

class WindowPainter {
public:
  explicit WindowPainter(const SheetBitmaps& sheets)
      : sheets_(sheets),
        present_(PresentSheets(sheets)),
        placements_(Placements(present_[static_cast<size_t>(Sheet::kNumsEx)])) {
    window_.SetSize(kWindowWidth, kWindowHeight);
  }

  // The element's box, moved by the step's offset; the whole window for "".
  Rect BoxOf(const DrawStep& step) const {
    Rect box{0, 0, kWindowWidth, kWindowHeight};
    if (!step.element.empty()) {
      const Placement* placement = FindPlacement(placements_, step.element);
      if (placement == nullptr) return Rect{};
      box = placement->box;
    }
    box.x += step.dx;
    box.y += step.dy;
    return box;
  }

  void DrawSprite(std::string_view name, int32_t left, int32_t top, const Rect& clip) {
    const Sprite* sprite = FindSprite(name);
    if (sprite == nullptr) return;
    const auto source = SourceOf(*sprite, present_);
    if (!source) return;
    CopyRect(window_, *sheets_[static_cast<size_t>(source->sheet)], source->rect, left, top, clip);
  }

  void DrawTitle(const Rect& box, std::string_view title) {
    int32_t left = box.x;
    for (std::string_view cell : TextCells(title, kTitleCells)) {
      DrawSprite("text_" + std::string(cell), left, box.y, box);
      left += kTextCellWidth;
    }
  }

  // Column c of the curve takes the colour of graph row r from eqmain.bmp's colour strip; each
  // column is filled from the previous column's row to its own.
  void DrawCurve(const Rect& box) {
    const TBitmap* eqmain = sheets_[static_cast<size_t>(Sheet::kEqmain)];
    if (eqmain == nullptr) return;
    const Sprite* colours = FindSprite("eqmain_graph_colors");
    std::array<int32_t, kEqualizerBands> values{};
    values.fill(kDefaultEqualizerValue);
    const auto rows = ResponseCurve(values);
    for (int32_t c = 0; c < kCurveColumns; ++c) {
      const int32_t from = c == 0 ? rows[0] : rows[c - 1];
      for (int32_t r = std::min(from, rows[c]); r <= std::max(from, rows[c]); ++r) {
        CopyRect(window_, *eqmain, Rect{colours->rect.x, colours->rect.y + r, 1, 1}, box.x + c, box.y + r, box);
      }
    }
  }

  TBitmap Take() { return std::move(window_); }

private:
  const SheetBitmaps& sheets_;
  SheetsPresent present_;
  const std::vector<Placement>& placements_;
  TBitmap window_;
};

}  // namespace

SheetsPresent PresentSheets(const SheetBitmaps& sheets) {
  SheetsPresent present{};
  for (size_t i = 0; i < kSheetCount; ++i) present[i] = sheets[i] != nullptr;
  return present;
}

TBitmap ComposeWindow(const std::vector<WindowStep>& steps, const SheetBitmaps& sheets, std::string_view title) {
  WindowPainter painter(sheets);
  for (const WindowStep& step : steps) {
    const Rect box = painter.BoxOf(step.draw);
    switch (step.kind) {
      case StepKind::kSprite:
        painter.DrawSprite(step.draw.sprite, box.x, box.y, box);
        break;
      case StepKind::kTitleText:
        painter.DrawTitle(box, title);
        break;
      case StepKind::kResponseCurve:
        painter.DrawCurve(box);
        break;
    }
  }
  return painter.Take();
}

std::array<int32_t, kCurveColumns> ResponseCurve(const std::array<int32_t, kEqualizerBands>& values) {
  constexpr size_t n = kEqualizerBands;
  constexpr double h = kBandSpacing;
  std::array<double, n> y{};
  // Band i at column 12 i, at row round(18 (100 - e) / 100): the top row is +12 dB.
  for (size_t i = 0; i < n; ++i) y[i] = (36 * (100 - values[i]) + 100) / 200;
  // Second derivatives of the natural spline: zero at both ends, a tridiagonal system inside
  // (1, 4, 1) * m = 6 * second differences / h^2, solved by elimination.
  std::array<double, n> m{};
  std::array<double, n> diagonal{};
  std::array<double, n> rhs{};
  for (size_t i = 1; i + 1 < n; ++i) {
    diagonal[i] = 4.0;
    rhs[i] = 6.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]) / (h * h);
  }
  for (size_t i = 2; i + 1 < n; ++i) {
    const double factor = 1.0 / diagonal[i - 1];
    diagonal[i] -= factor;
    rhs[i] -= factor * rhs[i - 1];
  }
  for (size_t i = n - 2; i >= 1; --i) m[i] = (rhs[i] - m[i + 1]) / diagonal[i];
  std::array<int32_t, kCurveColumns> rows{};
  for (int32_t c = 0; c < kCurveColumns; ++c) {
    const size_t i = std::min<size_t>(static_cast<size_t>(c / kBandSpacing), n - 2);
    const double a = static_cast<double>(i + 1) * h - c;  // distance to the right knot
    const double b = c - static_cast<double>(i) * h;      // distance to the left knot
    const double value = m[i] * a * a * a / (6 * h) + m[i + 1] * b * b * b / (6 * h) + (y[i] / h - m[i] * h / 6) * a +
                         (y[i + 1] / h - m[i + 1] * h / 6) * b;
    rows[c] = std::clamp(static_cast<int32_t>(std::floor(value + 0.5)), 0, kCurveRows - 1);
  }
  return rows;
}

}  // namespace skinslice::classic
