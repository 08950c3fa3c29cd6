// The files a skin's classic main window, equalizer and playlist are drawn from. All are
// optional; the batch looks them up exactly as it looks up the six inputs of the generic sheets.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace skinslice::classic {

// The sprite sheets, in the order their PNG files are written. genex.bmp is read for its colours
// and written whole as well, but it has no sprites.
inline constexpr std::array<std::string_view, 15> kClassicSheetNames = {
    "main.bmp",    "titlebar.bmp", "cbuttons.bmp", "shufrep.bmp", "posbar.bmp",
    "volume.bmp",  "balance.bmp",  "monoster.bmp", "playpaus.bmp", "numbers.bmp",
    "nums_ex.bmp", "text.bmp",     "eqmain.bmp",   "eq_ex.bmp",   "genex.bmp"};

// The playlist window's sheet and colours. The generic conversion reads them too (pledit.bmp,
// pledit.txt): they are among its six inputs rather than the classic ones, and are looked up as
// those are.
inline constexpr std::string_view kPlaylistSheetName = "pledit.bmp";
inline constexpr std::string_view kPlaylistTextName = "pledit.txt";

// Every sheet the classic windows are cut from: the classic sheets, then the playlist's.
inline constexpr std::array<std::string_view, 16> kClassicSheetFiles = {
    "main.bmp",    "titlebar.bmp", "cbuttons.bmp", "shufrep.bmp", "posbar.bmp", "volume.bmp",
    "balance.bmp", "monoster.bmp", "playpaus.bmp", "numbers.bmp", "nums_ex.bmp", "text.bmp",
    "eqmain.bmp",  "eq_ex.bmp",    "genex.bmp",    kPlaylistSheetName};

// The text files: visualizer colours and window shapes.
inline constexpr std::array<std::string_view, 2> kClassicTextNames = {"viscolor.txt", "region.txt"};

// The cursor files, each converted to cursors/<stem>.png and given to the window areas it
// belongs to.
inline constexpr std::array<std::string_view, 24> kClassicCursorNames = {
    "normal.cur",  "titlebar.cur", "mainmenu.cur", "min.cur",     "winbut.cur",   "close.cur",
    "songname.cur", "volbal.cur",  "posbar.cur",   "wsnormal.cur", "mmenu.cur",   "wsposbar.cur",
    "eqnormal.cur", "eqslid.cur",  "eqtitle.cur",  "eqclose.cur",  "pnormal.cur", "ptbar.cur",
    "pclose.cur",  "pwinbut.cur",  "psize.cur",    "pvscroll.cur", "pwsnorm.cur", "pwssize.cur"};

// Two lists of input names as one, in order.
template <size_t N, size_t M>
constexpr std::array<std::string_view, N + M> JoinNames(const std::array<std::string_view, N>& first,
                                                        const std::array<std::string_view, M>& second) {
  std::array<std::string_view, N + M> names{};
  for (size_t i = 0; i < N; ++i) names[i] = first[i];
  for (size_t i = 0; i < M; ++i) names[N + i] = second[i];
  return names;
}

// Every classic input name: the sheets, the text files, then the cursors.
inline constexpr auto kClassicInputNames = JoinNames(JoinNames(kClassicSheetNames, kClassicTextNames), kClassicCursorNames);

// The stem of a sheet name: "main.bmp" -> "main".
constexpr std::string_view SheetStem(std::string_view sheet_name) { return sheet_name.substr(0, sheet_name.rfind('.')); }

}  // namespace skinslice::classic
