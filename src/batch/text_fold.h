// Words of the texts skins carry, folded as the gallery's page folds what is typed into its filter:
// capitals to small letters, letters with marks to the letters without (é to e, Å to a), the marks
// themselves dropped, final sigma as sigma. A word is a run of letters and digits of the folded
// text. The page does it with the browser's own Unicode functions (decomposition, then the marks
// removed, then lower case), the batch with tables made from the same rules, so that both agree on
// every word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skinslice::batch {

// text folded; text must be valid UTF-8 (ValidUtf8).
std::string FoldedText(std::string_view text);

// The words of text, folded, in order (repeats kept).
std::vector<std::string> FoldedWords(std::string_view text);

// The number of code points of valid UTF-8.
size_t CodePoints(std::string_view text);

}  // namespace skinslice::batch
