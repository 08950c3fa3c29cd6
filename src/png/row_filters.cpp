#include "png/row_filters.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/exceptions.h"

namespace skinslice {
namespace {

constexpr uint8_t kFilterSetMask = kAllRowFilters;

bool IsMember(uint8_t filter_set, RowFilter filter) { return (filter_set & RowFilterBit(filter)) != 0; }

// Blocks of a fixed length: the compiler turns a loop of known length into vector code at the
// project's usual optimisation level, where a loop of unknown length stays scalar.
constexpr size_t kBlock = 16;

// op(i) for every i from begin to end − 1: whole blocks first, then the rest one by one.
template <class Op>
inline void ForEachByte(size_t begin, size_t end, Op op) {
  size_t i = begin;
  for (; i + kBlock <= end; i += kBlock) {
    for (size_t j = 0; j < kBlock; ++j) op(i + j);
  }
  for (; i < end; ++i) op(i);
}

}  // namespace

void FilterSub(const uint8_t* __restrict__ raw, uint8_t* __restrict__ out, size_t size, size_t stride) noexcept {
  const size_t lead = std::min(stride, size);
  for (size_t i = 0; i < lead; ++i) out[i] = raw[i];
  ForEachByte(lead, size, [=](size_t i) { out[i] = static_cast<uint8_t>(raw[i] - raw[i - stride]); });
}

void FilterUp(const uint8_t* __restrict__ raw, const uint8_t* __restrict__ prior, uint8_t* __restrict__ out,
              size_t size) noexcept {
  ForEachByte(0, size, [=](size_t i) { out[i] = static_cast<uint8_t>(raw[i] - prior[i]); });
}

void FilterAverage(const uint8_t* __restrict__ raw, const uint8_t* __restrict__ prior, uint8_t* __restrict__ out,
                   size_t size, size_t stride) noexcept {
  const size_t lead = std::min(stride, size);
  for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(raw[i] - (prior[i] >> 1));
  ForEachByte(lead, size, [=](size_t i) {
    const unsigned sum = unsigned{raw[i - stride]} + unsigned{prior[i]};  // 9 bits: no overflow
    out[i] = static_cast<uint8_t>(raw[i] - (sum >> 1));
  });
}

void FilterPaeth(const uint8_t* __restrict__ raw, const uint8_t* __restrict__ prior, uint8_t* __restrict__ out,
                 size_t size, size_t stride) noexcept {
  const size_t lead = std::min(stride, size);
  // With a and c both 0 the predictor is always b.
  for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(raw[i] - prior[i]);
  ForEachByte(lead, size, [=](size_t i) {
    const int a = raw[i - stride];
    const int b = prior[i];
    const int c = prior[i - stride];
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    out[i] = static_cast<uint8_t>(raw[i] - predictor);
  });
}

uint32_t ScoreFilteredRow(const uint8_t* row, size_t size) noexcept {
  uint32_t score = 0;
  size_t k = 2;
  // Per block a byte-wide count (at most kBlock), so that the block turns into vector code.
  for (; k + kBlock <= size; k += kBlock) {
    uint8_t block = 0;
    for (size_t j = 0; j < kBlock; ++j) {
      const size_t n = k + j;
      block += static_cast<uint8_t>((row[n] == row[n - 1]) | (row[n] == row[n - 2]));
    }
    score += block;
  }
  for (; k < size; ++k) score += static_cast<uint32_t>((row[k] == row[k - 1]) | (row[k] == row[k - 2]));
  return score;
}

RowFilter ChooseRowFilter(uint8_t filter_set, const RowCandidates& candidates, size_t size) noexcept {
  filter_set &= kFilterSetMask;
  if (filter_set == 0 || filter_set == RowFilterBit(RowFilter::kNone)) return RowFilter::kNone;
  RowFilter choice = RowFilter::kNone;
  uint32_t best = 0;
  for (size_t type = 0; type < kRowFilterCount; ++type) {
    const auto filter = static_cast<RowFilter>(type);
    if (!IsMember(filter_set, filter)) continue;
    if (filter_set == RowFilterBit(filter)) return filter;  // the only choice: no scoring
    const uint32_t score = ScoreFilteredRow(candidates[type], size);
    if (score > best) {
      best = score;
      choice = filter;
    }
  }
  return choice;
}

TRowFilterBank::TRowFilterBank(size_t row_size, size_t pixel_stride, uint8_t filter_set)
    : row_size_(row_size), pixel_stride_(pixel_stride == 0 ? 1 : pixel_stride), filter_set_(filter_set & kFilterSetMask) {
  size_t buffers = 2;  // current and prior raw rows
  for (size_t type = 1; type < kRowFilterCount; ++type) {
    if (IsMember(filter_set_, static_cast<RowFilter>(type))) ++buffers;
  }
  const size_t framed = row_size + 1;
  if (row_size == std::numeric_limits<size_t>::max() || framed > std::numeric_limits<size_t>::max() / buffers) {
    Raise<EOutOfMemory>(kOutOfMemoryMessage);
  }
  // Zeroed: the first row's prior row is all zeros and every raw row's type byte is None.
  storage_ = AllocateZeroedBytes(framed * buffers);
  uint8_t* next = storage_.get();
  current_ = next;
  prior_ = next + framed;
  next += 2 * framed;
  for (size_t type = 1; type < kRowFilterCount; ++type) {
    if (!IsMember(filter_set_, static_cast<RowFilter>(type))) continue;
    next[0] = static_cast<uint8_t>(type);
    filtered_[type] = next;
    next += framed;
  }
}

uint8_t* TRowFilterBank::BeginRow() noexcept {
  if (begun_) std::swap(current_, prior_);
  begun_ = true;
  return current_ + 1;
}

TRowFilterBank::Choice TRowFilterBank::FilterRow() noexcept {
  const uint8_t* raw = current_ + 1;
  const uint8_t* prior = prior_ + 1;
  const size_t size = row_size_;
  const size_t stride = pixel_stride_;
  if (uint8_t* out = filtered_[1]) FilterSub(raw, out + 1, size, stride);
  if (uint8_t* out = filtered_[2]) FilterUp(raw, prior, out + 1, size);
  if (uint8_t* out = filtered_[3]) FilterAverage(raw, prior, out + 1, size, stride);
  if (uint8_t* out = filtered_[4]) FilterPaeth(raw, prior, out + 1, size, stride);

  RowCandidates candidates{raw};
  for (size_t type = 1; type < kRowFilterCount; ++type) {
    if (filtered_[type] != nullptr) candidates[type] = filtered_[type] + 1;
  }
  const RowFilter filter = ChooseRowFilter(filter_set_, candidates, size);
  const uint8_t* framed = filter == RowFilter::kNone ? current_ : filtered_[static_cast<size_t>(filter)];
  return Choice{filter, framed};
}

}  // namespace skinslice
