#include "batch/skin_job.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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
#include "batch/folder_record.h"
#include "batch/outdir_files.h"
#include "batch/published_archive.h"
#include "batch/skin_json.h"
#include "classic/classic_conversion.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "platform/owned_descriptor.h"
#include "platform/sys_io.h"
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

// Makes the folder name in parent and opens it, refusing a link or anything else in its place:
// nothing may be written outside OUTDIR.
int MakeFolderIn(int parent, const std::string& name, const std::string& display_path) {
  const int fd = MakeFolderAt(parent, name.c_str());
  if (fd < 0) Raise<EOutputFolderError>("Cannot create folder \"" + display_path + "\". " + FolderErrorText(errno));
  return fd;
}

// A skin's new folder, open while its subfolders are made. It is made in the work folder, but
// messages name the place it is made for, OUTDIR/<name>.
class SkinFolder {
public:
  SkinFolder(int fd, std::string path) : path_(std::move(path)), fd_(fd) {}
  ~SkinFolder() { ::close(fd_); }
  SkinFolder(const SkinFolder&) = delete;
  SkinFolder& operator=(const SkinFolder&) = delete;

  OutputFolder Subfolder(const std::string& name) const {
    const std::string path = path_ + "/" + name;
    return OutputFolder::FromDescriptor(MakeFolderIn(fd_, name, path), path);
  }

  // Writes a file at the folder's top whole, retrying short writes, as the report is written.
  void WriteWhole(const char* name, std::string_view bytes) const {
    const int fd = sysio::OpenAt(fd_, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    int err = fd < 0 ? errno : WriteAll(fd, bytes);
    if (fd >= 0 && sysio::Close(fd) != 0 && err == 0) err = errno;
    if (err != 0) Raise<EOutputFolderError>("Cannot write file \"" + path_ + "/" + name + "\". " + SysErrorText(err));
  }

  // The folder inner in the subfolder name, both made or reused as Subfolder() does.
  OutputFolder Subfolder(const std::string& name, const std::string& inner) const {
    const std::string path = path_ + "/" + name;
    const int parent = MakeFolderIn(fd_, name, path);
    const OwnedDescriptor closer(parent);
    return OutputFolder::FromDescriptor(MakeFolderIn(parent, inner, path + "/" + inner), path + "/" + inner);
  }

  // The input archive at source, placed as name (PlaceArchive).
  void PlaceArchiveCopy(const std::string& source, const std::string& name) const { PlaceArchive(source, fd_, name, path_); }

private:
  std::string path_;
  int fd_;
};

constexpr const char* kSkinJsonName = "skin.json";
constexpr const char* kEarlierPageName = "index.html";  // the gallery's page of the skin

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
  WriteTextFile(output, kSkinJsonName, SkinJson(summary, record.digests));
  record.classic_written.push_back(kSkinJsonName);
  // main.bmp read, so window-main.png was drawn over it.
  record.main_window = summary.has_main_window;
}

void ConvertFrom(const SkinSource& source, SkinRecord& record, const SkinFolder& folder, bool classic) {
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

constexpr size_t kMaxFolderRecordBytes = size_t{16} << 20;

// The names a version before skin.json wrote in a skin's folder: web/, classic/ and, with the
// gallery, the skin's page.
bool HoldsOnlyEarlierOutput(int folder) {
  const int listing_fd = ::dup(folder);
  DIR* listing = listing_fd < 0 ? nullptr : ::fdopendir(listing_fd);
  if (listing == nullptr) {
    if (listing_fd >= 0) ::close(listing_fd);
    return false;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, &::closedir);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) return errno == 0;  // a listing that fails says nothing
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool expected = ((name == kOutputDirectory || name == classic::kClassicDirectory) && S_ISDIR(st.st_mode)) ||
                          (name == kEarlierPageName && S_ISREG(st.st_mode));
    if (!expected) return false;
  }
}

FolderState ExamineFolder(const SkinInput& input, const JobPlace& place) {
  const int outdir = place.outdir;
  const std::string& name = input.name;
  const std::string display_path = place.outdir_path + "/" + name;
  struct stat st {};
  if (::fstatat(outdir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    Raise<EOutputFolderError>("Cannot open folder \"" + display_path + "\". " + SysErrorText(errno));
  }
  if (!S_ISDIR(st.st_mode)) return {FolderState::Kind::kNotAFolder, std::nullopt};
  const int fd = ::openat(outdir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) return {FolderState::Kind::kNotAFolder, std::nullopt};
    Raise<EOutputFolderError>("Cannot open folder \"" + display_path + "\". " + SysErrorText(errno));
  }
  const OwnedDescriptor folder(fd);
  const std::optional<std::string> text = ReadSmallFile(fd, kFolderRecordName, kMaxFolderRecordBytes);
  std::optional<FolderRecord> record = text ? ParseFolderRecord(*text) : std::nullopt;
  if (!record) {
    const bool earlier = place.earlier != nullptr && place.earlier->Names(name, input.source) &&
                         HoldsOnlyEarlierOutput(fd);
    return {earlier ? FolderState::Kind::kEarlier : FolderState::Kind::kForeign, std::nullopt};
  }
  return {FolderState::Kind::kOurs, std::move(record)};
}

// The earlier run's folder holds this very conversion.
bool CanKeep(const FolderState& state, const std::optional<Digests>& digests, const ConversionSettings& settings) {
  if (state.kind != FolderState::Kind::kOurs || !digests) return false;
  const FolderRecord& folder = *state.record;
  return folder.sha256 == digests->sha256 && folder.settings == settings && folder.record &&
         folder.record->outcome == Outcome::kConverted;
}

// The skin's folder in the making, in the work folder: removed whatever happens, which after the
// swap means the old folder that it replaced.
class NewFolder {
public:
  NewFolder(const JobPlace& place, size_t index) : work_(place.work), name_(std::to_string(index)) {
    RemoveTree(work_, name_.c_str());  // a leftover of a run that was stopped
    fd_ = MakeFolderIn(work_, name_, place.work_path + "/" + name_);
  }
  ~NewFolder() { RemoveTree(work_, name_.c_str()); }
  NewFolder(const NewFolder&) = delete;
  NewFolder& operator=(const NewFolder&) = delete;

  int TakeDescriptor() { return std::exchange(fd_, -1); }
  const std::string& Name() const { return name_; }

private:
  int work_;
  std::string name_;
  int fd_ = -1;
};

// Converts into a new folder, marks it with skin.json and puts it in place of the old one.
void ConvertIntoNewFolder(const SkinSource& source, const SkinInput& input, SkinRecord& record, const JobPlace& place,
                          const ConversionSettings& settings, size_t index, bool replace) {
  const std::string path = place.outdir_path + "/" + record.name;
  NewFolder made(place, index);
  {
    const SkinFolder folder(made.TakeDescriptor(), path);
    ConvertFrom(source, record, folder, settings.classic);
    // The archive of a converted skin, for the gallery's link to it; a folder input has none.
    if (settings.archive && record.outcome == Outcome::kConverted) {
      if (const std::optional<std::string> name = PublishedArchiveName(input.source)) {
        folder.PlaceArchiveCopy(input.source, *name);
        record.archive = *name;
      }
    }
    // Last: the folder is complete. Without it the folder would pass for somebody else's, so
    // when it cannot be written the folder is not put in place.
    folder.WriteWhole(kFolderRecordName, FolderRecordJson(record, settings));
  }
  if (const int err = SwapInFolder(place.work, made.Name().c_str(), place.outdir, record.name.c_str(), replace); err != 0) {
    Raise<EOutputFolderError>("Cannot put folder \"" + path + "\" in place. " + SysErrorText(err));
  }
}

void Convert(const ReadInput& read, SkinRecord& record, const JobPlace& place, const JobSettings& settings, size_t index) {
  const std::string path = place.outdir_path + "/" + record.name;
  if (read.outdir_folder_error) std::rethrow_exception(read.outdir_folder_error);
  const FolderState& state = read.outdir_folder.value();
  // Only an archive is placed in its folder: for a folder input the option changes nothing.
  ConversionSettings conversion = settings.conversion;
  conversion.archive = conversion.archive && read.input->kind == SkinKind::kArchive;
  if (!settings.force && CanKeep(state, read.digests, conversion)) {
    SkinRecord kept = *state.record->record;
    kept.name = record.name;
    kept.source = record.source;
    kept.digests = record.digests;
    kept.reused = true;
    record = std::move(kept);
    return;
  }
  const auto convert = [&](const SkinSource& source) {
    if (state.kind == FolderState::Kind::kForeign) {
      Raise<EOutputFolderError>("Folder \"" + path + "\" holds no " + kFolderRecordName + " of " + kProgramName +
                                ": it is left as it is");
    }
    if (state.kind == FolderState::Kind::kNotAFolder) {
      Raise<EOutputFolderError>("Cannot create folder \"" + path + "\". " + FolderErrorText(ELOOP));
    }
    const bool replace = state.kind == FolderState::Kind::kOurs || state.kind == FolderState::Kind::kEarlier;
    ConvertIntoNewFolder(source, *read.input, record, place, conversion, index, replace);
  };
  if (read.input->kind == SkinKind::kArchive) {
    const ArchiveSource source =
        ArchiveSource::FromFile(read.input->source, settings.conversion.classic, settings.conversion.texts);
    if (!source.HoldsAnyInput()) {
      record.outcome = Outcome::kNotASkin;
      return;
    }
    record.texts = source.Texts();
    convert(source);
  } else {
    if (read.folder_error) std::rethrow_exception(read.folder_error);
    if (settings.conversion.texts) record.texts = read.folder->Texts();
    convert(*read.folder);
  }
}

// The digests the skin.json of an earlier run at OUTDIR/<name> records, when it records both.
std::optional<Digests> RecordedDigests(const ReadInput& read) {
  if (!read.outdir_folder || !read.outdir_folder->record) return std::nullopt;
  const FolderRecord& folder = *read.outdir_folder->record;
  if (!folder.sha256 || !folder.md5) return std::nullopt;
  return Digests{*folder.md5, *folder.sha256};
}

}  // namespace

ReadInput ReadSkinInput(const SkinInput& input, const JobPlace& place, bool texts) {
  ReadInput read;
  read.input = &input;
  try {
    read.outdir_folder = ExamineFolder(input, place);
  } catch (...) {
    read.outdir_folder_error = std::current_exception();
  }
  try {
    const std::optional<Digests> recorded = RecordedDigests(read);
    if (input.kind == SkinKind::kArchive) {
      read.digests = FileDigests(input.source, recorded);
    } else {
      try {
        read.folder = FolderSnapshot::Read(FolderSource::Open(input.source), texts);
        read.digests = read.folder->Digest(recorded);
      } catch (const Exception&) {
        read.folder.reset();
        read.folder_error = std::current_exception();
      }
    }
  } catch (...) {
    // Out of memory, or a digest that failed: the input then has no identity, and its
    // conversion says what is wrong with it.
    read.digests.reset();
    if (input.kind == SkinKind::kFolder && !read.folder) read.folder_error = std::current_exception();
  }
  return read;
}

SkinRecord DuplicateRecord(const ReadInput& read, const std::string& first_name) {
  SkinRecord record;
  record.name = read.input->name;
  record.source = read.input->source;
  record.digests = read.digests;
  record.outcome = Outcome::kDuplicate;
  record.duplicate_of = first_name;
  record.error.reset();
  return record;
}

SkinRecord ConvertSkinInput(const ReadInput& read, const JobPlace& place, const JobSettings& settings, size_t index) {
  const SkinInput& input = *read.input;
  SkinRecord record;
  record.name = input.name;
  record.source = input.source;
  record.digests = read.digests;
  try {
    try {
      Convert(read, record, place, settings, index);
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
