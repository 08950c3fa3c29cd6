#include "png/row_filters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Every x86-64 processor has SSE2. The loops below take 16 bytes a step where the compiler, left
// to itself, widens to 16 or 32 bits a lane; the scalar loops finish each row.
inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i AbsDiff(__m128i x, __m128i y) { return _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x)); }
// All-ones in the lanes where x <= y, unsigned.
inline __m128i AtMost(__m128i x, __m128i y) { return _mm_cmpeq_epi8(_mm_min_epu8(x, y), x); }
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The Paeth predictor of 16 lanes, in bytes. With p = a + b − c: |p − a| = |b − c|,
// |p − b| = |a − c|, and |p − c| = |(a − c) + (b − c)|, which is the sum of the other two when a
// and b lie on the same side of c and their difference otherwise. A sum that saturates at 255
// still compares as the true one would: it is then at least as large as both others.
inline __m128i PaethPredictor16(__m128i a, __m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  // Saturating differences: c − a is zero exactly where a >= c, and so on.
  const __m128i c_less_a = _mm_subs_epu8(c, a);
  const __m128i c_less_b = _mm_subs_epu8(c, b);
  const __m128i pa = _mm_or_si128(_mm_subs_epu8(b, c), c_less_b);
  const __m128i pb = _mm_or_si128(_mm_subs_epu8(a, c), c_less_a);
  const __m128i same_side = _mm_cmpeq_epi8(_mm_cmpeq_epi8(c_less_a, zero), _mm_cmpeq_epi8(c_less_b, zero));
  const __m128i pc = Select(same_side, _mm_adds_epu8(pa, pb), AbsDiff(pa, pb));
  // pa <= pb and pa <= pc at once: pa <= min(pb, pc).
  const __m128i take_a = _mm_cmpeq_epi8(_mm_subs_epu8(pa, _mm_min_epu8(pb, pc)), zero);
  return Select(take_a, a, Select(AtMost(pb, pc), b, c));
}

// Lanes of row[k] that equal row[k − 1] or row[k − 2], as all ones.
inline __m128i ScoreHits16(const uint8_t* row, size_t k) {
  const __m128i x = Load16(row + k);
  return _mm_or_si128(_mm_cmpeq_epi8(x, Load16(row + k - 1)), _mm_cmpeq_epi8(x, Load16(row + k - 2)));
}
#endif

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
  size_t vector_end = lead;
#if defined(__SSE2__)
  // The byte average rounds up; subtracting the low bit of a ^ b makes it round down.
  const __m128i one = _mm_set1_epi8(1);
  for (; vector_end + 16 <= size; vector_end += 16) {
    const size_t i = vector_end;
    const __m128i a = Load16(raw + i - stride);
    const __m128i b = Load16(prior + i);
    const __m128i average = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    Store16(out + i, _mm_sub_epi8(Load16(raw + i), average));
  }
#endif
  ForEachByte(vector_end, size, [=](size_t i) {
    const unsigned sum = unsigned{raw[i - stride]} + unsigned{prior[i]};  // 9 bits: no overflow
    out[i] = static_cast<uint8_t>(raw[i] - (sum >> 1));
  });
}

void FilterPaeth(const uint8_t* __restrict__ raw, const uint8_t* __restrict__ prior, uint8_t* __restrict__ out,
                 size_t size, size_t stride) noexcept {
  const size_t lead = std::min(stride, size);
  // With a and c both 0 the predictor is always b.
  for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(raw[i] - prior[i]);
  size_t vector_end = lead;
#if defined(__SSE2__)
  for (; vector_end + 16 <= size; vector_end += 16) {
    const size_t i = vector_end;
    const __m128i predictor = PaethPredictor16(Load16(raw + i - stride), Load16(prior + i), Load16(prior + i - stride));
    Store16(out + i, _mm_sub_epi8(Load16(raw + i), predictor));
  }
#endif
  ForEachByte(vector_end, size, [=](size_t i) {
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
#if defined(__SSE2__)
  // Byte-wide counts in 16 lanes, summed before any lane can pass 255.
  while (k + 16 <= size) {
    const size_t blocks = std::min<size_t>((size - k) / 16, 255);
    __m128i counts = _mm_setzero_si128();  // a hit lane is all ones, that is −1: subtracting counts it
    size_t b = 0;
    for (; b + 2 <= blocks; b += 2, k += 32) {
      counts = _mm_sub_epi8(_mm_sub_epi8(counts, ScoreHits16(row, k)), ScoreHits16(row, k + 16));
    }
    if (b < blocks) {
      counts = _mm_sub_epi8(counts, ScoreHits16(row, k));
      k += 16;
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    score += static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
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
