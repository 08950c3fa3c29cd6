// Row filters and the scored choice among them, fed with small rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "png/row_filters.h"
#include "png_test_helpers.h"

namespace skinslice::png_row_filters_test {
namespace {

using test::Hex;

// Checks the four filter functions, the row score, the choice rule and the row bank, each against
// hand-worked bytes or a slow restatement. Rows are written as hex text, turned into bytes by Hex,
// and passed to the code under test with explicit sizes and strides. The filter tests compare
// output bytes, while the choice tests supply ready-made candidate rows so that scores are known
// in advance. The last test joins these steps in the order a caller uses them: build a bank, write
// a row into BeginRow, call FilterRow, then read the framed bytes before the next row.
TEST(PngRowFiltersTest, ScoreCountsPositionsMatchingOneOfTheTwoBytesBefore) {
  struct Case {
    const char* row;
    uint32_t score;
  };
  // In "FF 00 FF 00 FF 01", positions 2, 3 and 4 each equal the byte two back, while the final 01
  // equals neither FF nor 00, so the score is 3. The first two positions can never count.
  const Case cases[] = {
      {"", 0},
      {"05", 0},
      {"05 05", 0},           // fewer than 3 bytes
      {"05 05 05", 1},        // both earlier bytes match: counted once
      {"05 09 05", 1},        // two back
      {"09 05 05", 1},        // one back
      {"01 02 03 04", 0},
      {"07 07 07 07", 2},
      {"00 00 00 00 00", 3},
      {"01 02 01 02 01 02", 4},
      {"FF 00 FF 00 FF 01", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const auto row = Hex(c.row);
    EXPECT_EQ(ScoreFilteredRow(row.data(), row.size()), c.score);
  }
}

// Straightforward restatements, checked against the writer's loops over every row length up to
// several blocks, so that whole blocks, the rest after them, and the bytes before the first
// full pixel are all covered.
int PlainPaeth(int a, int b, int c) {
  // The estimate needs int: it can fall below 0 or exceed 255, and a byte would wrap and change
  // the distances.
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // The order of these tests is the tie rule: left first, then above, then upper left.
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Every prediction comes from unfiltered bytes of raw and prior, never from out. prior must be at
// least as long as raw, since it is indexed by the same i.
std::vector<uint8_t> PlainFilter(RowFilter filter, const std::vector<uint8_t>& raw, const std::vector<uint8_t>& prior,
                                 size_t stride) {
  std::vector<uint8_t> out(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // The first stride bytes have no pixel to their left, so a and c count as 0 there.
    const int a = i >= stride ? raw[i - stride] : 0;
    const int b = prior[i];
    const int c = i >= stride ? prior[i - stride] : 0;
    int predicted = 0;
    switch (filter) {
      case RowFilter::kNone: predicted = 0; break;
      case RowFilter::kSub: predicted = a; break;
      case RowFilter::kUp: predicted = b; break;
      case RowFilter::kAverage: predicted = (a + b) / 2; break;
      case RowFilter::kPaeth: predicted = PlainPaeth(a, b, c); break;
    }
    // The difference is kept modulo 256: a raw byte of 0 with a prediction of 60 is stored as 196.
    out[i] = static_cast<uint8_t>(raw[i] - predicted);
  }
  return out;
}

TEST(PngRowFiltersTest, FiltersAndScoreMatchAPlainRestatementForEveryLength) {
  // One fixed-seed generator runs through all strides and sizes, so each round gets fresh bytes
  // yet a failure repeats exactly.
  test::Noise noise(5);
  // Few distinct values, so that equal neighbours and every Paeth branch occur.
  auto byte = [&] { return static_cast<uint8_t>((noise.Next() % 5) * 60); };
  for (const size_t stride : {size_t{1}, size_t{3}, size_t{4}}) {
    for (size_t size = 0; size <= 70; ++size) {
      SCOPED_TRACE(testing::Message() << "stride " << stride << " size " << size);
      std::vector<uint8_t> raw(size), prior(size);
      for (auto& b : raw) b = byte();
      for (auto& b : prior) b = byte();
      // Canaries one past the end catch a loop that runs too far.
      std::vector<uint8_t> sub(size + 1, 0xEE), up(size + 1, 0xEE), average(size + 1, 0xEE), paeth(size + 1, 0xEE);
      FilterSub(raw.data(), sub.data(), size, stride);
      FilterUp(raw.data(), prior.data(), up.data(), size);
      FilterAverage(raw.data(), prior.data(), average.data(), size, stride);
      FilterPaeth(raw.data(), prior.data(), paeth.data(), size, stride);
      for (auto* out : {&sub, &up, &average, &paeth}) {
        // After each filter, index size must still hold the canary. It is then dropped so that the
        // lengths agree in the comparisons below.
        EXPECT_EQ(out->back(), 0xEE);
        out->pop_back();
      }
      EXPECT_EQ(sub, PlainFilter(RowFilter::kSub, raw, prior, stride));
      EXPECT_EQ(up, PlainFilter(RowFilter::kUp, raw, prior, stride));
      EXPECT_EQ(average, PlainFilter(RowFilter::kAverage, raw, prior, stride));
      EXPECT_EQ(paeth, PlainFilter(RowFilter::kPaeth, raw, prior, stride));

      uint32_t expected_score = 0;
      // The score looks only at byte values, so the raw row serves as input without being filtered
      // first. Sizes below 3 leave the sum at 0.
      for (size_t k = 2; k < size; ++k) expected_score += (raw[k] == raw[k - 1] || raw[k] == raw[k - 2]) ? 1 : 0;
      EXPECT_EQ(ScoreFilteredRow(raw.data(), size), expected_score);
    }
  }
}

// Candidate rows of 4 bytes with known scores.
constexpr const char* kScore0 = "01 02 03 04";
// Position 2 matches its neighbours and position 3 does not, giving 1; in kScore2 both match,
// giving 2.
constexpr const char* kScore1 = "07 07 07 01";
constexpr const char* kScore2 = "07 07 07 07";

// Covers three separate rules: a single allowed filter is taken without scoring, several allowed
// filters compete by score, and a best score of 0 falls back to None even where None is not in the
// set.
TEST(PngRowFiltersTest, ChoiceRule) {
  struct Case {
    const char* name;
    // Bit n admits filter type n: 0x01 None, 0x02 Sub, 0x04 Up, 0x08 Average, 0x10 Paeth. So 0x06
    // lets only Sub and Up compete.
    uint8_t filter_set;
    // None, Sub, Up, Average, Paeth; nullptr stands for a row that must not be read.
    const char* rows[kRowFilterCount];
    RowFilter expected;
  };
  // With 0x18, Average and Paeth both score 1, and Average wins as the earlier type. With 0x06,
  // None's row would score 2 but is not allowed, so Sub wins with 1.
  const Case cases[] = {
      {"highest score", 0x1F, {kScore0, kScore1, kScore2, kScore1, kScore0}, RowFilter::kUp},
      {"tie goes to the earlier filter", 0x1F, {kScore0, kScore1, kScore2, kScore2, kScore1}, RowFilter::kUp},
      {"None wins ties too", 0x1F, {kScore2, kScore2, kScore2, kScore2, kScore2}, RowFilter::kNone},
      {"Paeth when it alone scores best", 0x1F, {kScore1, kScore1, kScore0, kScore1, kScore2}, RowFilter::kPaeth},
      {"all zero gives None", 0x1F, {kScore0, kScore0, kScore0, kScore0, kScore0}, RowFilter::kNone},
      {"all zero gives None even without None", 0x1E, {kScore2, kScore0, kScore0, kScore0, kScore0}, RowFilter::kNone},
      {"None is not scored when not allowed", 0x06, {kScore2, kScore1, kScore0, nullptr, nullptr}, RowFilter::kSub},
      {"filters outside the set are passed over", 0x18, {kScore0, nullptr, nullptr, kScore1, kScore1},
       RowFilter::kAverage},
      {"Sub alone, unscored", 0x02, {kScore2, kScore0, nullptr, nullptr, nullptr}, RowFilter::kSub},
      {"Up alone, unscored", 0x04, {kScore2, nullptr, kScore0, nullptr, nullptr}, RowFilter::kUp},
      {"Average alone, unscored", 0x08, {kScore2, nullptr, nullptr, kScore0, nullptr}, RowFilter::kAverage},
      {"Paeth alone, unscored", 0x10, {kScore2, nullptr, nullptr, nullptr, kScore0}, RowFilter::kPaeth},
      {"None alone", 0x01, {kScore0, nullptr, nullptr, nullptr, nullptr}, RowFilter::kNone},
      {"empty set", 0x00, {kScore0, nullptr, nullptr, nullptr, nullptr}, RowFilter::kNone},
      {"bits above the filters ignored: None alone", 0x21, {kScore0, nullptr, nullptr, nullptr, nullptr},
       RowFilter::kNone},
      {"bits above the filters ignored: Sub alone", 0xE2, {kScore2, kScore0, nullptr, nullptr, nullptr},
       RowFilter::kSub},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Owns the bytes that candidates points into, so it has to outlive the ChooseRowFilter call.
    std::vector<uint8_t> storage[kRowFilterCount];
    RowCandidates candidates{};
    for (size_t type = 0; type < kRowFilterCount; ++type) {
      // The candidate stays null from the value initialization, so reading a row that should be
      // ignored would most likely crash the test.
      if (c.rows[type] == nullptr) continue;
      storage[type] = Hex(c.rows[type]);
      candidates[type] = storage[type].data();
    }
    EXPECT_EQ(ChooseRowFilter(c.filter_set, candidates, 4), c.expected);
  }
}

TEST(PngRowFiltersTest, RowsShorterThanThreeBytesAlwaysScoreZero) {
  const auto row = Hex("07 07");
  // All five candidates share one two-byte row, which is enough because no size below exceeds 2.
  const RowCandidates candidates{row.data(), row.data(), row.data(), row.data(), row.data()};
  for (const size_t size : {0u, 1u, 2u}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(ChooseRowFilter(kAllRowFilters, candidates, size), RowFilter::kNone);
    // 0x1E allows four filters, so the zero scores lead to None; 0x04 allows one, so Up is
    // returned without regard to its score.
    EXPECT_EQ(ChooseRowFilter(0x1E, candidates, size), RowFilter::kNone);
    EXPECT_EQ(ChooseRowFilter(0x04, candidates, size), RowFilter::kUp);
  }
}

// With a prior row of zeros, b and c are 0, so the Paeth estimate equals a and the left byte is
// always chosen. Up subtracts 0 and leaves the row as it was.
TEST(PngRowFiltersTest, OnTheFirstRowUpIsNoneAndPaethIsSub) {
  const auto raw = Hex("10 20 30 15 26 37 F0 01 02 03");
  const std::vector<uint8_t> zeros(raw.size(), 0);
  std::vector<uint8_t> sub(raw.size()), up(raw.size()), paeth(raw.size());
  FilterSub(raw.data(), sub.data(), raw.size(), 3);
  FilterUp(raw.data(), zeros.data(), up.data(), raw.size());
  FilterPaeth(raw.data(), zeros.data(), paeth.data(), raw.size(), 3);
  EXPECT_EQ(up, raw);
  EXPECT_EQ(paeth, sub);
  // Byte 3 is 15 − 10 = 05. Byte 7 is 01 − 26, which wraps to DB, and byte 9 is 03 − F0, which
  // wraps to 13.
  EXPECT_EQ(sub, Hex("10 20 30 05 06 07 DB DB CB 13"));
}

TEST(PngRowFiltersTest, AverageSumsWithoutOverflow) {
  const auto raw = Hex("FF FF FF");
  // Bytes 1 and 2 need a ninth bit in the sum. FF + 01 is 256 and halves to 80; a byte-wide sum
  // would wrap to 0 and leave FF instead of 7F.
  const auto prior = Hex("FF FF 01");
  std::vector<uint8_t> out(raw.size());
  FilterAverage(raw.data(), prior.data(), out.data(), raw.size(), 1);
  // Byte 0: FF − FF/2; byte 1: FF − (FF + FF)/2; byte 2: FF − (FF + 01)/2.
  EXPECT_EQ(out, Hex("80 00 7F"));
}

TEST(PngRowFiltersTest, PaethPredictorPicksLeftAboveOrUpperLeft) {
  // Byte 1 of each case: the left byte a is raw[0], the byte above b is prior[1], the upper-left
  // byte c is prior[0]; byte 1 of the output is 0x60 minus the predictor.
  struct Case {
    const char* name;
    const char* raw;
    const char* prior;
    uint8_t predictor;
  };
  // For "upper left nearest", a = 10, b = 30 and c = 20 give an estimate of 20 with distances 10,
  // 10 and 0, so c is chosen. For "above and upper left tie", a = 50, b = 20 and c = 40 give 30
  // with distances 20, 10 and 10, so b wins.
  const Case cases[] = {
      {"left nearest", "50 60", "40 40", 0x50},
      {"above nearest", "40 60", "40 90", 0x90},
      {"upper left nearest", "10 60", "20 30", 0x20},
      {"left and upper left tie: left", "20 60", "40 50", 0x20},
      {"above and upper left tie: above", "50 60", "40 20", 0x20},
      {"all equal distance: left", "30 60", "30 30", 0x30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raw = Hex(c.raw);
    const auto prior = Hex(c.prior);
    std::vector<uint8_t> out(2);
    FilterPaeth(raw.data(), prior.data(), out.data(), 2, 1);
    // Byte 0 has no left pixel, so a and c are 0 and the predictor comes down to the byte above.
    EXPECT_EQ(out[0], static_cast<uint8_t>(raw[0] - prior[0]));
    EXPECT_EQ(out[1], static_cast<uint8_t>(0x60 - c.predictor));
  }
}

// A run of rows through the save's row buffers: each row's choice and the bytes handed on.
TEST(PngRowFiltersTest, RowBankChoosesPerRowAgainstThePriorRow) {
  struct Case {
    const char* name;
    size_t row_size;
    size_t stride;
    uint8_t filter_set;
    std::vector<const char*> rows;
    std::vector<const char*> framed;  // filter-type byte, then the chosen row
  };
  // In the first case, row two minus row one is nine bytes of 01, so Up scores 7. Paeth yields 01
  // 01 01 and then zeros, which scores 6, so Up wins.
  const Case cases[] = {
      {"first row: Sub ties Paeth, then Up", 9, 3, kAllRowFilters,
       {"10 20 30 10 20 30 10 20 30", "11 21 31 11 21 31 11 21 31"},
       {"01 10 20 30 00 00 00 00 00 00", "02 01 01 01 01 01 01 01 01 01"}},
      {"first row: None ties Up", 6, 3, kAllRowFilters, {"05 05 05 05 05 05"}, {"00 05 05 05 05 05 05"}},
      {"all candidates zero without None", 3, 3, 0x1E, {"01 02 03"}, {"00 01 02 03"}},
      {"Sub alone on every row", 6, 3, 0x02, {"05 05 05 05 05 05", "01 02 03 04 05 06"},
       {"01 05 05 05 00 00 00", "01 01 02 03 03 03 03"}},
      {"Up alone against the prior row", 3, 3, 0x04, {"05 06 07", "06 06 06"}, {"02 05 06 07", "02 01 00 FF"}},
      {"empty set", 6, 3, 0x00, {"05 05 05 05 05 05", "01 02 03 04 05 06"},
       {"00 05 05 05 05 05 05", "00 01 02 03 04 05 06"}},
      {"None alone", 3, 3, 0x01, {"07 07 07"}, {"00 07 07 07"}},
      {"rows shorter than three bytes", 2, 1, kAllRowFilters, {"07 07", "07 07"}, {"00 07 07", "00 07 07"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One bank serves all rows of a case because it carries the prior row; a new bank per row
    // would filter every row as a first row.
    TRowFilterBank bank(c.row_size, c.stride, c.filter_set);
    ASSERT_EQ(bank.FramedSize(), c.row_size + 1);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      SCOPED_TRACE(r);
      const auto raw = Hex(c.rows[r]);
      // Must hold before the copy, as a longer row would write past the space of row_size bytes.
      ASSERT_EQ(raw.size(), c.row_size);
      std::copy(raw.begin(), raw.end(), bank.BeginRow());
      const TRowFilterBank::Choice choice = bank.FilterRow();
      const auto expected = Hex(c.framed[r]);
      EXPECT_EQ(static_cast<uint8_t>(choice.filter), expected[0]);
      // Compares the leading type byte as well as the row, so the framed bytes must agree with
      // choice.filter.
      EXPECT_EQ(std::vector<uint8_t>(choice.framed, choice.framed + bank.FramedSize()), expected);
    }
  }
}

}  // namespace
}  // namespace skinslice::png_row_filters_test
