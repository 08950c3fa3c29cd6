#include "imaging/rle_decoder.h"

#include <algorithm>

namespace skinslice {
namespace {

// Escape codes: a zero count byte followed by one of these.
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;  // codes from 3 on start an absolute run of that many pixels

class RleDecoder {
public:
  RleDecoder(std::span<const uint8_t> stream, RleKind kind, const BmpPalette& palette, TBitmap& bitmap)
      : stream_(stream), kind_(kind), palette_(palette), bitmap_(bitmap), width_(bitmap.Width()) {}

  void Run() {
    State state = State::kCommand;
    while (state != State::kDone) state = state == State::kCommand ? Command() : Escape();
  }

private:
  enum class State { kCommand, kEscape, kDone };

  // A count byte and a value byte: a count of 0 escapes, any other repeats the value.
  State Command() {
    if (!Has(2)) return State::kDone;  // data that ends early leaves the rest 0
    const uint8_t count = Next();
    if (count == 0) return State::kEscape;
    const uint8_t value = Next();
    // RLE8 repeats one index; RLE4 alternates the value's high and low nibble.
    const uint8_t indices[2] = {kind_ == RleKind::kRle8 ? value : uint8_t(value >> 4),
                                kind_ == RleKind::kRle8 ? value : uint8_t(value & 0x0F)};
    WritePixels(count, [&](int64_t i) { return indices[i % 2]; });
    return State::kCommand;
  }

  // The byte after a zero count; Command made sure it is there.
  State Escape() {
    const uint8_t code = Next();
    switch (code) {
      case kEndOfLine:
        column_ = 0;
        return MoveUp(1);
      case kEndOfBitmap:
        return State::kDone;
      case kDelta: {
        if (!Has(2)) return State::kDone;
        const uint8_t right = Next();
        const uint8_t up = Next();
        column_ = std::min<int64_t>(column_ + right, width_);
        return MoveUp(up);
      }
      default:
        return AbsoluteRun(code);
    }
  }

  // count indices as they are (RLE4: two to a byte, high nibble first), padded to a whole 16-bit word.
  State AbsoluteRun(uint8_t count) {
    const size_t bytes = kind_ == RleKind::kRle8 ? count : (count + 1u) / 2;
    const size_t present = std::min(bytes, Remaining());
    const auto data = stream_.subspan(position_, present);
    const int64_t pixels = kind_ == RleKind::kRle8 ? int64_t(present) : std::min<int64_t>(count, 2 * int64_t(present));
    WritePixels(pixels, [&](int64_t i) {
      if (kind_ == RleKind::kRle8) return data[i];
      return i % 2 == 0 ? uint8_t(data[i / 2] >> 4) : uint8_t(data[i / 2] & 0x0F);
    });
    const size_t padded = bytes + bytes % 2;
    if (padded > Remaining()) return State::kDone;
    position_ += padded;
    return State::kCommand;
  }

  // Rows are counted from the bottom; moving past the top ends the picture.
  State MoveUp(int64_t rows) {
    row_ += rows;
    return row_ < bitmap_.Height() ? State::kCommand : State::kDone;
  }

  // count pixels from the current column on, index_at(i) giving the i-th; those past the row's
  // end are dropped rather than wrapped into the next row.
  template <class IndexAt>
  void WritePixels(int64_t count, IndexAt index_at) {
    const int64_t visible = std::min(count, width_ - column_);
    if (visible > 0) {
      uint32_t* row = bitmap_.ScanLine(static_cast<int32_t>(bitmap_.Height() - 1 - row_));
      for (int64_t i = 0; i < visible; ++i) row[column_ + i] = palette_[index_at(i)];
    }
    column_ = std::min(column_ + count, width_);
  }

  size_t Remaining() const { return stream_.size() - position_; }
  bool Has(size_t count) const { return count <= Remaining(); }
  uint8_t Next() { return stream_[position_++]; }

  std::span<const uint8_t> stream_;
  size_t position_ = 0;
  RleKind kind_;
  const BmpPalette& palette_;
  TBitmap& bitmap_;
  int64_t width_;
  int64_t column_ = 0;
  int64_t row_ = 0;  // counted from the bottom; below the height while decoding
};

}  // namespace

void DecodeRle(std::span<const uint8_t> stream, RleKind kind, const BmpPalette& palette, TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  RleDecoder(stream, kind, palette, bitmap).Run();
}

}  // namespace skinslice
