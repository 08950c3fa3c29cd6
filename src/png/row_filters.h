// The five PNG row filters, the score that picks one per row, and the row buffers of one save.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "png/byte_buffer.h"

namespace skinslice {

// PNG filter types, numbered as the format numbers them (the filter-type byte of each row).
enum class RowFilter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };
inline constexpr size_t kRowFilterCount = 5;

// A filter set is a byte whose bit n allows filter type n.
inline constexpr uint8_t kAllRowFilters = 0x1F;
constexpr uint8_t RowFilterBit(RowFilter filter) { return static_cast<uint8_t>(1u << static_cast<unsigned>(filter)); }

// One loop per filter over a whole row of size bytes. prior is the previous row's raw bytes
// (zeros for the first row); stride is the distance to the same byte of the pixel on the left.
void FilterSub(const uint8_t* raw, uint8_t* out, size_t size, size_t stride) noexcept;
void FilterUp(const uint8_t* raw, const uint8_t* prior, uint8_t* out, size_t size) noexcept;
void FilterAverage(const uint8_t* raw, const uint8_t* prior, uint8_t* out, size_t size, size_t stride) noexcept;
void FilterPaeth(const uint8_t* raw, const uint8_t* prior, uint8_t* out, size_t size, size_t stride) noexcept;

// The number of positions k (2 ≤ k < size) whose byte equals byte k − 1 or byte k − 2; a row of
// fewer than 3 bytes scores 0. This is the intended rule, not a stand-in for a better one: the
// written files' bytes depend on it, so changing it changes every output file.
uint32_t ScoreFilteredRow(const uint8_t* row, size_t size) noexcept;

using RowCandidates = std::array<const uint8_t*, kRowFilterCount>;

// The filter for one row, given each candidate's filtered row (size bytes, indexed by filter
// type; the None entry is the raw row). An empty set or None alone gives None; a set of one
// filter gives it unscored; otherwise the highest score wins, ties going to the lower type, and
// when every candidate scores 0 the row goes out unfiltered even if None is not in the set.
// Entries of filters outside the set are never read.
RowFilter ChooseRowFilter(uint8_t filter_set, const RowCandidates& candidates, size_t size) noexcept;

// The row buffers of one save, allocated once: two raw rows (current and prior, swapped per row)
// and one buffer per filter of the set. Each buffer keeps its filter-type byte in front of the
// row, so the chosen row is handed to deflate in one piece.
class TRowFilterBank {
public:
  struct Choice {
    RowFilter filter;
    const uint8_t* framed;  // the filter-type byte, then the filtered row: FramedSize() bytes
  };

  // Raises EOutOfMemory when the buffers cannot be had.
  TRowFilterBank(size_t row_size, size_t pixel_stride, uint8_t filter_set);

  size_t RowSize() const noexcept { return row_size_; }
  size_t FramedSize() const noexcept { return row_size_ + 1; }

  // The buffer the next raw row goes to; the row before it becomes the prior row.
  uint8_t* BeginRow() noexcept;

  // Filters the row begun last with every filter of the set and chooses among them. The result
  // stays valid until the next BeginRow.
  Choice FilterRow() noexcept;

private:
  size_t row_size_;
  size_t pixel_stride_;
  uint8_t filter_set_;
  ByteBlock storage_;
  uint8_t* current_ = nullptr;  // framed raw rows; their filter-type byte is None
  uint8_t* prior_ = nullptr;
  std::array<uint8_t*, kRowFilterCount> filtered_{};  // framed outputs of Sub … Paeth in the set
  bool begun_ = false;
};

}  // namespace skinslice
