#include "batch/skin_job.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "app/conversion_run.h"
#include "batch/archive_source.h"
#include "batch/batch_errors.h"
#include "batch/outdir_files.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "platform/system_errors.h"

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

OutputFolder MakeSkinOutput(int outdir, const std::string& outdir_path, const std::string& name) {
  const std::string skin_path = outdir_path + "/" + name;
  const int skin_fd = MakeFolderIn(outdir, name, skin_path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{skin_fd};
  const std::string web_path = skin_path + "/" + kOutputDirectory;
  return OutputFolder::FromDescriptor(MakeFolderIn(skin_fd, kOutputDirectory, web_path), web_path);
}

void Fail(SkinRecord& record, const Exception& error, const std::string& file) {
  record.outcome = Outcome::kFailed;
  record.error = SkinError{error.ClassName(), error.Message(), file};
}

void ConvertFrom(const SkinSource& source, SkinRecord& record, int outdir, const std::string& outdir_path) {
  const OutputFolder output = MakeSkinOutput(outdir, outdir_path, record.name);
  RecordingObserver observer(record);
  try {
    ConvertSkin(source, output, &observer);
  } catch (const Exception& error) {
    Fail(record, error, observer.CurrentFile());
    return;
  }
  record.outcome = Outcome::kConverted;
}

}  // namespace

SkinRecord ConvertSkinInput(const SkinInput& input, int outdir, const std::string& outdir_path) {
  SkinRecord record;
  record.name = input.name;
  record.source = input.source;
  try {
    try {
      if (input.kind == SkinKind::kArchive) {
        const ArchiveSource source = ArchiveSource::FromFile(input.source);
        if (!source.HoldsAnyInput()) {
          record.outcome = Outcome::kNotASkin;
          return record;
        }
        ConvertFrom(source, record, outdir, outdir_path);
      } else {
        const FolderSource source = FolderSource::Open(input.source);
        ConvertFrom(source, record, outdir, outdir_path);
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
