#include "batch/skin_job.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "app/conversion_run.h"
#include "batch/archive_source.h"
#include "batch/batch_errors.h"
#include "batch/outdir_files.h"
#include "batch/skin_json.h"
#include "classic/classic_conversion.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "platform/system_errors.h"
#include "text/text_file.h"

namespace skinslice::batch {
namespace {

// Hears the conversion: what it is at, what it wrote, what it noticed.
class RecordingObserver final : public ConversionObserver {
public:
  explicit RecordingObserver(SkinRecord& record) : record_(record) {}

  void Reading(const std::string& real_name) override { current_file_ = real_name; }
  void Writing(const std::string& name) override { current_file_ = std::string(kOutputDirectory) + "/" + name; }
  void FileWritten(const std::string& name) override {
    ++record_.files;
    record_.written.push_back(name);
  }
  void Warn(const ConversionWarning& warning) override { record_.warnings.push_back(warning); }

  const std::string& CurrentFile() const { return current_file_; }

private:
  SkinRecord& record_;
  std::string current_file_;
};

// Makes (or reuses) the folder name in parent and opens it, refusing a link or anything else in
// its place: nothing may be written outside OUTDIR.
int MakeFolderIn(int parent, const std::string& name, const std::string& display_path) {
  const int fd = MakeFolderAt(parent, name.c_str());
  if (fd < 0) Raise<EOutputFolderError>("Cannot create folder \"" + display_path + "\". " + FolderErrorText(errno));
  return fd;
}

// The skin's folder in OUTDIR, open while its subfolders are made.
class SkinFolder {
public:
  SkinFolder(int outdir, const std::string& outdir_path, const std::string& name)
      : path_(outdir_path + "/" + name), fd_(MakeFolderIn(outdir, name, path_)) {}
  ~SkinFolder() { ::close(fd_); }
  SkinFolder(const SkinFolder&) = delete;
  SkinFolder& operator=(const SkinFolder&) = delete;

  OutputFolder Subfolder(const std::string& name) const {
    const std::string path = path_ + "/" + name;
    return OutputFolder::FromDescriptor(MakeFolderIn(fd_, name, path), path);
  }

  // The folder inner in the subfolder name, both made or reused as Subfolder() does.
  OutputFolder Subfolder(const std::string& name, const std::string& inner) const {
    const std::string path = path_ + "/" + name;
    const int parent = MakeFolderIn(fd_, name, path);
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{parent};
    return OutputFolder::FromDescriptor(MakeFolderIn(parent, inner, path + "/" + inner), path + "/" + inner);
  }

private:
  std::string path_;
  int fd_;
};

constexpr const char* kSkinJsonName = "skin.json";

void Fail(SkinRecord& record, const Exception& error, const std::string& file) {
  record.outcome = Outcome::kFailed;
  record.error = SkinError{error.ClassName(), error.Message(), file};
}

// classic/ beside web/: its files, the classic inputs' warnings and skin.json.
void ConvertClassicInto(const SkinSource& source, const SkinFolder& folder, SkinRecord& record, std::string& current_file) {
  const std::string directory = classic::kClassicDirectory;
  current_file = record.name + "/" + directory;
  const OutputFolder output = folder.Subfolder(directory);
  classic::ClassicSummary summary = classic::ConvertClassic(
      source, output, record.name, [&](const std::string& name) { current_file = directory + "/" + name; },
      [&] { return folder.Subfolder(directory, classic::kCursorDirectory); });
  for (classic::ClassicWarning& warning : summary.warnings) {
    record.warnings.push_back(ConversionWarning{std::move(warning.code), std::move(warning.file), std::move(warning.message)});
  }
  record.classic_written = summary.written;
  // skin.json lists every input file the skin holds: the six of web/ first, then the classic ones.
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const std::string_view name : kInputNames) {
    if (auto real_name = source.FindInputFile(std::string(name))) inputs.emplace_back(std::string(name), *real_name);
  }
  inputs.insert(inputs.end(), summary.inputs_found.begin(), summary.inputs_found.end());
  summary.inputs_found = std::move(inputs);
  current_file = directory + "/" + kSkinJsonName;
  WriteTextFile(output, kSkinJsonName, SkinJson(summary));
  record.classic_written.push_back(kSkinJsonName);
  // main.bmp read, so window-main.png was drawn over it.
  record.main_window = summary.has_main_window;
}

void ConvertFrom(const SkinSource& source, SkinRecord& record, int outdir, const std::string& outdir_path, bool classic) {
  const SkinFolder folder(outdir, outdir_path, record.name);
  const OutputFolder output = folder.Subfolder(kOutputDirectory);
  RecordingObserver observer(record);
  try {
    ConvertSkin(source, output, &observer);
  } catch (const Exception& error) {
    Fail(record, error, observer.CurrentFile());
    return;
  }
  if (classic) {
    std::string current_file;
    try {
      ConvertClassicInto(source, folder, record, current_file);
    } catch (const EOutputFolderError&) {
      throw;
    } catch (const Exception& error) {
      Fail(record, error, current_file);
      return;
    }
  }
  record.outcome = Outcome::kConverted;
}

}  // namespace

SkinRecord ConvertSkinInput(const SkinInput& input, int outdir, const std::string& outdir_path, bool classic) {
  SkinRecord record;
  record.name = input.name;
  record.source = input.source;
  try {
    try {
      if (input.kind == SkinKind::kArchive) {
        const ArchiveSource source = ArchiveSource::FromFile(input.source, classic);
        if (!source.HoldsAnyInput()) {
          record.outcome = Outcome::kNotASkin;
          return record;
        }
        ConvertFrom(source, record, outdir, outdir_path, classic);
      } else {
        const FolderSource source = FolderSource::Open(input.source);
        ConvertFrom(source, record, outdir, outdir_path, classic);
      }
    } catch (const std::bad_alloc&) {
      Raise<EOutOfMemory>(kOutOfMemoryMessage);
    }
  } catch (const EOutputFolderError& error) {
    Fail(record, error, record.name);
  } catch (const Exception& error) {
    // Reading the archive or the folder.
    Fail(record, error, input.source);
  } catch (const std::exception& error) {
    record.outcome = Outcome::kFailed;
    record.error = SkinError{"Exception", error.what(), input.source};
  }
  return record;
}

}  // namespace skinslice::batch
