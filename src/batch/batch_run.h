// The batch: every skin of the inputs into OUTDIR, side by side on worker threads, with the
// report written in input order as skins finish.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/png_file_cache.h"

namespace skinslice::batch {

struct BatchOptions {
  std::string output;               // OUTDIR
  std::vector<std::string> inputs;  // archives, skin folders, collection folders
  unsigned jobs = 1;
  bool quiet = false;
  bool recursive = false;
  bool gallery = false;             // also the pages of batch/gallery.h, and each archive in its skin's folder
  bool classic = true;              // OUTDIR/<name>/classic/ beside web/
  bool texts = true;                // the skins' own texts in their skin.json and pages
  bool force = false;               // convert again the skins whose earlier folders could be kept
  std::string version;              // the program's, recorded in each skin's skin.json
  // The bytes of encoded PNG files kept for pictures met again; 0 keeps none. Not an option of
  // the program: its tests run with none, a full cache, and the default.
  size_t png_cache_bytes = PngFileCache::kDefaultMaxBytes;
  PngFileCache::Counts* png_cache_counts = nullptr;  // when set, the cache's counts once the workers end
};

// Exit statuses.
inline constexpr int kAllConverted = 0;        // converted, or duplicates of converted ones
inline constexpr int kSomeNotConverted = 1;  // failed, or not a skin
inline constexpr int kCannotRun = 2;         // usage error, OUTDIR cannot be made or written
inline constexpr int kInterrupted = 130;     // SIGINT or SIGTERM: the report holds what finished

// Names in OUTDIR that are not skins' folders.
inline constexpr const char* kReportFileName = "report.jsonl";
// Where skins' new folders are made before they take their places; removed at the end of a run.
inline constexpr const char* kWorkFolderName = ".skinslice-work";

// Runs the batch; messages go to standard error. Returns the exit status.
int RunBatch(const BatchOptions& options);

}  // namespace skinslice::batch
