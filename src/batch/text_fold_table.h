// The tables by which the gallery's search folds text (text_fold.h), generated from the Unicode
// database by scripts/make_fold_table.py into text_fold_table.cpp. Each sorted by code point.
#pragma once

#include <cstddef>

namespace skinslice::batch {

struct CodePair {
  char32_t first;
  char32_t second;
};

// Ranges [first, second] of code points that fold to nothing: the marks.
extern const CodePair kFoldRemoved[];
extern const size_t kFoldRemovedCount;
// Code points (first) that fold to another one (second): capitals, letters with marks.
extern const CodePair kFoldMapped[];
extern const size_t kFoldMappedCount;
// Ranges [first, second] of the letters and digits, of which words are made.
extern const CodePair kWordRanges[];
extern const size_t kWordRangesCount;

}  // namespace skinslice::batch
