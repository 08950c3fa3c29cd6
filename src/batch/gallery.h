// The gallery of a converted collection (skinslice-batch --gallery): OUTDIR/index.html lists every
// skin, OUTDIR/<name>/index.html shows one converted skin from its web/, and OUTDIR/assets/ holds
// what the pages share and the skins' data, one line per skin, appended in report order as skins
// finish. The data is a script (assets/gallery-data.js, one "S({...});" call a line) rather than
// JSON, so that the gallery also works opened from disk, where a page may not fetch() a file; and
// it is written as it goes, so the batch keeps no record once it is written.
#pragma once

#include <string>
#include <vector>

#include "batch/skin_record.h"

namespace skinslice::batch {

// Names in OUTDIR that the gallery takes: no skin's folder may be called so.
inline constexpr const char* kGalleryPageName = "index.html";
inline constexpr const char* kGalleryAssetsName = "assets";
inline constexpr const char* kGalleryDataName = "gallery-data.js";  // in assets/

class Gallery {
public:
  // Writes the gallery page and the files the pages share, and starts the data, in the open
  // folder outdir (which must stay open while the gallery lives); outdir_path is how messages
  // name it. Failed() tells whether that worked.
  Gallery(int outdir, const std::string& outdir_path);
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

  int outdir_;
  std::string outdir_path_;
  int assets_ = -1;
  int data_ = -1;
  std::string failed_path_;
  std::string error_;
};

// The line of the data for a record, without its line end: S({...}); with the name shown (in
// UTF-8), the URL segment of its folder, the input's file name as "source" (never its path, which
// errors also show as the file name), md5, sha256, outcome, duplicate_of (the name of the skin a
// duplicate is a copy of, else null), reused, error, warnings, number of files, the
// sheets it has (stems of the PNG files written), "main_window" (classic/window-main.png drawn
// over main.bmp) and "classic" (classic/classic.css written).
std::string GalleryDataLine(const SkinRecord& record);

// The page of a converted skin: the preview page with the skin's name, the files of its web/ and
// classic/ (whose classic.css the page links when it is listed), the shared script and
// stylesheet in ../assets/ and a link back to the gallery.
std::string SkinPageHtml(const SkinRecord& record);

}  // namespace skinslice::batch
