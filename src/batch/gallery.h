// The gallery of a converted collection (skinslice-batch --gallery): OUTDIR/index.html lists every
// skin, OUTDIR/<name>/index.html shows one converted skin from its web/, and OUTDIR/assets/ holds
// what the pages share and the skins' data, one line per skin, appended in report order as skins
// finish. The data is scripts rather than JSON, so that the gallery also works opened from disk,
// where a page may not fetch() a file; and it is written as it goes, so the batch keeps no record
// once it is written.
//
// A gallery of 100,000 skins must show its first cards at once, so the data comes in chunks of a
// fixed number of skins, each chunk in two files:
//   assets/gallery-index-N.js    one "S({...});" a skin: what a card and the filter need;
//   assets/gallery-details-N.js  one "D(LINE,{...});" a skin: its digests and warning texts,
//                                which the page loads only for the cards it builds.
// LINE is the skin's place in the report, from 0. Before chunk N+1 gets its first skin, its files
// are made and chunk N's index ends with "M(N+1);": the page follows only the chunks this run
// linked, so chunks of an earlier, larger run into the same OUTDIR are never shown (they are
// removed at the start), and a page opened while the batch runs shows what is written so far.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/skin_record.h"

namespace skinslice::batch {

// Names in OUTDIR that the gallery takes: no skin's folder may be called so.
inline constexpr const char* kGalleryPageName = "index.html";
inline constexpr const char* kGalleryAssetsName = "assets";
// Skins a chunk holds: its index then parses in a few tens of milliseconds, and 100,000 skins
// take a hundred scripts.
inline constexpr size_t kGalleryChunkSkins = 1000;

// The files of chunk n, in assets/.
std::string GalleryIndexName(size_t chunk);
std::string GalleryDetailsName(size_t chunk);

class Gallery {
public:
  // Writes the gallery page and the files the pages share, and starts the data (removing the
  // chunks an earlier run left), in the open folder outdir (which must stay open while the gallery
  // lives); outdir_path is how messages name it. Failed() tells whether that worked. Tests give
  // small chunks to see several of them.
  Gallery(int outdir, const std::string& outdir_path, size_t chunk_skins = kGalleryChunkSkins);
  ~Gallery();
  Gallery(const Gallery&) = delete;
  Gallery& operator=(const Gallery&) = delete;

  // Adds a skin whose folder (if any) is OUTDIR/<record.name>: its page when it was converted, and
  // its line in the data. False when a file cannot be written; after a failure, nothing more is
  // written.
  bool Add(const SkinRecord& record);

  // Closes the data, whose last bytes a failing close may have lost: false after any failure.
  bool Finish();

  bool Failed() const { return !error_.empty(); }
  const std::string& FailedPath() const { return failed_path_; }  // the file or folder, under outdir_path
  const std::string& Error() const { return error_; }             // why, in the system's words

private:
  bool Fail(const std::string& path, int err, bool folder = false);  // always false
  bool WriteFile(int dir, const std::string& dir_path, const char* name, std::string_view bytes);
  bool RemoveStaleChunks();
  bool StartChunk();  // makes the files of chunk chunk_ + 1 and links it from chunk_
  bool CloseChunk();  // closes the files of chunk_
  std::string AssetPath(const std::string& name) const;

  int outdir_;
  std::string outdir_path_;
  size_t chunk_skins_;
  int assets_ = -1;
  int index_ = -1;    // of chunk_
  int details_ = -1;  // of chunk_
  size_t chunk_ = 0;
  size_t lines_ = 0;  // skins added
  std::string failed_path_;
  std::string error_;
};

// The index line for a record, without its line end: S({...}); with the name shown (in UTF-8),
// the URL segment of its folder, the input's file name as "source" (never its path, which errors
// also show as the file name), outcome, duplicate_of (the name of the skin a duplicate is a copy
// of, else null), reused, error (failed skins are few, and their card shows it at once), number of
// files, the sheets it has (stems of the PNG files written), "main_window"
// (classic/window-main.png drawn over main.bmp), "classic" (classic/classic.css written),
// warning_count and warning_codes (the distinct codes, in order), "archive" (the URL of the input
// archive relative to the skin's folder, or null).
std::string GalleryIndexLine(const SkinRecord& record);

// The details line for the record at line (its place in the report, from 0), without its line
// end: D(line,{...}); with md5, sha256 and warnings ([{code, file, message}]).
std::string GalleryDetailsLine(const SkinRecord& record, size_t line);

// The page of a converted skin: the preview page with the skin's name, the files of its web/ and
// classic/ (whose classic.css the page links when it is listed), the maker's texts, the shared
// script and stylesheet in ../assets/, a link back to the gallery and one to the skin's archive.
std::string SkinPageHtml(const SkinRecord& record);

}  // namespace skinslice::batch
