#include "app/conversion_run.h"

#include <sys/stat.h>

#include <new>
#include <string>

#include "app/conversion.h"
#include "app/playlist_styles.h"
#include "app/sheet_layouts.h"
#include "platform/error_report.h"
#include "platform/exceptions.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"

namespace skinslice {
namespace {

struct SheetRow {
  const char* file;
  const char* stem;
  void (*slice)(Conversion& run, const std::string& stem, const std::string& sheet_file);
};

constexpr SheetRow kSheetTable[] = {
    {"gen.bmp", "gen", &SliceGen},
    {"pledit.bmp", "pledit", &SlicePledit},
    {"video.bmp", "video", &SliceVideo},
    {"mb.bmp", "mb", &SliceVideo},
    {"avs.bmp", "avs", &SliceAvs},
};

void ConvertSheets(Conversion& run) {
  bool any_sheet = false;
  for (const SheetRow& row : kSheetTable) {
    // Resolved once; the routine reads the entry found here.
    if (const auto sheet_file = run.FindInput(row.file)) {
      any_sheet = true;
      row.slice(run, row.stem, *sheet_file);
    }
  }
  WritePlaylistStyles(run);
  if (!any_sheet) run.Warn("no-sheet", "", "no sheet bitmap in this skin: only pledit.css was written");
}

[[noreturn]] void RaiseOutOfMemory() { Raise<EOutOfMemory>(kOutOfMemoryMessage); }

// A failure of the standard library that none of our classes names still ends in the report,
// never in an abort.
[[noreturn]] void RaiseUnexpected(const std::exception& error) { Raise<Exception>(error.what()); }

}  // namespace

void ConvertSkin(const SkinSource& source, const OutputFolder& output, ConversionObserver* observer) {
  try {
    Conversion run(source, output, observer);
    ConvertSheets(run);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& error) {
    RaiseUnexpected(error);
  }
}

int RunConversion() {
  try {
    // The outcome is not looked at: an existing web/ is fine, and a missing one shows up as the
    // first file that cannot be written.
    ::mkdir(kOutputDirectory, 0777);
    ConvertSkin(FolderSource::WorkingDirectory(), OutputFolder::Open(kOutputDirectory));
  } catch (const Exception& error) {
    WriteErrorReport(error);
    return 1;
  }
  return 0;
}

}  // namespace skinslice
