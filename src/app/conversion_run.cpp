#include "app/conversion_run.h"

#include <sys/stat.h>

#include <new>
#include <string>

#include "app/output_files.h"
#include "app/playlist_styles.h"
#include "app/sheet_layouts.h"
#include "platform/error_report.h"
#include "platform/exceptions.h"

namespace skinslice {
namespace {

struct SheetRow {
  const char* file;
  const char* stem;
  void (*slice)(const std::string& stem);
};

constexpr SheetRow kSheetTable[] = {
    {"gen.bmp", "gen", &SliceGen},
    {"pledit.bmp", "pledit", &SlicePledit},
    {"video.bmp", "video", &SliceVideo},
    {"mb.bmp", "mb", &SliceVideo},
    {"avs.bmp", "avs", &SliceAvs},
};

void ConvertSkin() {
  // The outcome is not looked at: an existing web/ is fine, and a missing one shows up as the
  // first file that cannot be written.
  ::mkdir(kOutputDirectory, 0777);
  for (const SheetRow& row : kSheetTable) {
    if (FileIsPresent(row.file)) row.slice(row.stem);
  }
  WritePlaylistStyles();
}

[[noreturn]] void RaiseOutOfMemory() { Raise<EOutOfMemory>(kOutOfMemoryMessage); }

// A failure of the standard library that none of our classes names still ends in the report,
// never in an abort.
[[noreturn]] void RaiseUnexpected(const std::exception& error) { Raise<Exception>(error.what()); }

}  // namespace

int RunConversion() {
  try {
    try {
      ConvertSkin();
    } catch (const std::bad_alloc&) {
      RaiseOutOfMemory();
    } catch (const Exception&) {
      throw;
    } catch (const std::exception& error) {
      RaiseUnexpected(error);
    }
  } catch (const Exception& error) {
    WriteErrorReport(error);
    return 1;
  }
  return 0;
}

}  // namespace skinslice
