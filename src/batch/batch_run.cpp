#include "batch/batch_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "batch/earlier_report.h"
#include "batch/gallery.h"
#include "batch/module_files.h"
#include "batch/outdir_files.h"
#include "batch/png_file_cache.h"
#include "batch/progress.h"
#include "batch/skin_inputs.h"
#include "batch/skin_job.h"
#include "platform/owned_descriptor.h"
#include "platform/sys_io.h"
#include "platform/system_errors.h"

namespace skinslice::batch {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int /*signal*/) { g_interrupted.store(true); }

// The first SIGINT or SIGTERM lets the skins being converted finish and ends the batch; the
// default action comes back for a second one.
void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

void Complain(const std::string& message) { std::fprintf(stderr, "skinslice-batch: %s\n", message.c_str()); }

// report.jsonl: each record goes out as one whole line in one write, so whatever stops the
// batch leaves only complete lines behind.
class ReportFile {
public:
  ReportFile(int outdir, const std::string& path) : path_(path) {
    fd_ = ::openat(outdir, kReportFileName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) error_ = SysErrorText(errno);
  }
  ~ReportFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  bool Append(const std::string& line) {
    const int err = WriteAll(fd_, line + "\n");
    if (err != 0) error_ = SysErrorText(err);
    return err == 0;
  }

  // Closes it; false when that fails, which may have lost the last lines.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    if (fd < 0 || sysio::Close(fd) == 0) return true;
    error_ = SysErrorText(errno);
    return false;
  }

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  int fd_ = -1;
  std::string error_;
};

// Records finished out of order wait here until every earlier one is written.
class Collector {
public:
  void Put(size_t index, SkinRecord record) {
    {
      const std::lock_guard lock(mutex_);
      finished_.emplace(index, std::move(record));
    }
    changed_.notify_one();
  }

  void WorkerDone() {
    {
      const std::lock_guard lock(mutex_);
      ++workers_done_;
    }
    changed_.notify_one();
  }

  // Waits a little for news (unless told not to); then hands over the records that are next in
  // order.
  std::vector<SkinRecord> TakeInOrder(size_t& next, unsigned& workers_done, bool wait = true) {
    std::unique_lock lock(mutex_);
    if (wait) {
      changed_.wait_for(lock, std::chrono::milliseconds(200),
                        [&] { return finished_.count(next) != 0 || workers_done_ != workers_done; });
    }
    std::vector<SkinRecord> ready;
    for (auto at = finished_.find(next); at != finished_.end(); at = finished_.find(next)) {
      ready.push_back(std::move(at->second));
      finished_.erase(at);
      ++next;
    }
    workers_done = workers_done_;
    return ready;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<size_t, SkinRecord> finished_;
  unsigned workers_done_ = 0;
};

// Which input first had each input's bytes, decided in input order although inputs are read side
// by side: an input's question waits until every earlier input has been read, which is never
// long, since inputs are taken in order and reading one waits for nothing else.
class FirstInputs {
public:
  explicit FirstInputs(size_t count) : known_(count, false), digests_(count) {}

  // Tells the digest of input index (nothing: no identity, never a duplicate) and returns the
  // earlier input with the same bytes, if any.
  std::optional<size_t> Register(size_t index, const std::optional<Digests>& digests) {
    std::unique_lock lock(mutex_);
    known_[index] = true;
    if (digests) digests_[index] = digests->sha256;
    while (frontier_ < known_.size() && known_[frontier_]) {
      if (digests_[frontier_]) first_.try_emplace(*digests_[frontier_], frontier_);
      ++frontier_;
    }
    changed_.notify_all();
    changed_.wait(lock, [&] { return frontier_ > index; });
    if (!digests) return std::nullopt;
    const size_t first = first_.at(digests->sha256);
    return first == index ? std::nullopt : std::optional(first);
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> known_;
  std::vector<std::optional<std::string>> digests_;
  std::unordered_map<std::string, size_t> first_;
  size_t frontier_ = 0;  // every input before it is known
};

// The work folder, emptied of what a stopped run left there: only names this program gives
// (digits, or digits and ".old"), so that nothing else is ever removed.
int OpenWorkFolder(int outdir) {
  const int work = MakeFolderAt(outdir, kWorkFolderName);
  if (work < 0) return -1;
  const int listing_fd = ::dup(work);
  DIR* listing = listing_fd < 0 ? nullptr : ::fdopendir(listing_fd);
  if (listing == nullptr) {
    if (listing_fd >= 0) ::close(listing_fd);
    return work;
  }
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name.ends_with(".old")) name.remove_suffix(4);
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      leftovers.emplace_back(entry->d_name);
    }
  }
  ::closedir(listing);
  for (const std::string& name : leftovers) RemoveTree(work, name.c_str());
  return work;
}

void Count(Tally& tally, const SkinRecord& record) {
  switch (record.outcome) {
    case Outcome::kConverted:
      ++tally.converted;
      if (record.reused) ++tally.reused;
      break;
    case Outcome::kDuplicate:
      ++tally.duplicates;
      break;
    case Outcome::kFailed:
      ++tally.failed;
      break;
    case Outcome::kNotASkin:
      ++tally.not_skins;
      break;
  }
}

class ProgressDisplay {
public:
  explicit ProgressDisplay(bool live) : live_(live) {}
  void Show(const Tally& tally, double seconds) {
    if (!live_) return;
    // Built in steps: g++ 12 at -O3 warns falsely (-Wrestrict) on the chained concatenation.
    std::string line = "\r";
    line += ProgressLine(tally, seconds);
    line += "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  void Clear() {
    if (!live_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
  }

private:
  bool live_;
};

}  // namespace

int RunBatch(const BatchOptions& options) {
  const Clock::time_point start = Clock::now();
  std::error_code ec;
  std::filesystem::create_directories(options.output, ec);
  if (ec) {
    Complain("cannot make the output folder \"" + options.output + "\": " + ec.message());
    return kCannotRun;
  }
  const int outdir = ::open(options.output.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (outdir < 0) {
    Complain("cannot open the output folder \"" + options.output + "\": " + SysErrorText(errno));
    return kCannotRun;
  }
  const OwnedDescriptor closer(outdir);
  std::string outdir_path = options.output;
  while (outdir_path.size() > 1 && outdir_path.back() == '/') outdir_path.pop_back();

  // Read before the report is written anew: a version before skin.json tells there alone which
  // folders it wrote.
  const EarlierReport earlier = EarlierReport::Read(outdir);
  ReportFile report(outdir, outdir_path + "/" + kReportFileName);
  if (!report.IsOpen()) {
    Complain("cannot write the report \"" + report.Path() + "\": " + report.Error());
    return kCannotRun;
  }

  const int work = OpenWorkFolder(outdir);
  if (work < 0) {
    Complain("cannot make the work folder \"" + outdir_path + "/" + kWorkFolderName + "\": " + FolderErrorText(errno));
    return kCannotRun;
  }
  struct WorkCloser {
    int outdir;
    int fd;
    ~WorkCloser() {
      ::close(fd);
      ::unlinkat(outdir, kWorkFolderName, AT_REMOVEDIR);  // stays when something could not be removed
    }
  } work_closer{outdir, work};
  const JobPlace place{outdir, outdir_path, work, outdir_path + "/" + kWorkFolderName, &earlier};
  const JobSettings settings{ConversionSettings{options.version, options.classic, options.texts, options.gallery},
                             options.force};

  // --gallery: the pages and the skins' data, written beside the report as it is.
  std::optional<Gallery> gallery;
  const auto gallery_failure = [&] { return "cannot write the gallery \"" + gallery->FailedPath() + "\": " + gallery->Error(); };
  if (options.gallery) {
    gallery.emplace(outdir, outdir_path);
    if (gallery->Failed()) {
      Complain(gallery_failure());
      return kCannotRun;
    }
  }

  // The module that shows the classic windows in any page: once per OUTDIR, beside the gallery.
  if (options.classic) {
    const std::string failure = WriteModuleFiles(outdir, outdir_path);
    if (!failure.empty()) {
      Complain(failure);
      return kCannotRun;
    }
  }

  std::vector<SkinInput> inputs = FindSkinInputs(options.inputs, options.recursive);
  std::vector<std::string> reserved_names = {kReportFileName, kWorkFolderName};
  if (options.gallery) reserved_names.insert(reserved_names.end(), {kGalleryPageName, kGalleryAssetsName});
  if (options.classic && !options.gallery) reserved_names.push_back(kModuleFolderName);
  MakeNamesUnique(inputs, reserved_names);

  // Declared before the workers, so that it outlives them: every PNG file they write goes
  // through it, and a picture met again is written from the bytes kept.
  std::optional<PngFileCache> png_files;
  if (options.png_cache_bytes > 0) png_files.emplace(options.png_cache_bytes);
  const ScopedEncodedPngCache png_files_installed(png_files ? &*png_files : nullptr);
  InstallInterruptHandlers();
  std::atomic<size_t> next_input{0};
  Collector collector;
  FirstInputs first_inputs(inputs.size());
  const unsigned jobs = std::max(1u, options.jobs);
  std::vector<std::jthread> workers;
  workers.reserve(jobs);
  for (unsigned j = 0; j < jobs; ++j) {
    workers.emplace_back([&] {
      while (!g_interrupted.load()) {
        const size_t index = next_input.fetch_add(1);
        if (index >= inputs.size()) break;
        const ReadInput read = ReadSkinInput(inputs[index], place, options.texts);
        const std::optional<size_t> first = first_inputs.Register(index, read.digests);
        collector.Put(index, first ? DuplicateRecord(read, inputs[*first].name) : ConvertSkinInput(read, place, settings, index));
      }
      collector.WorkerDone();
    });
  }

  Tally tally;
  tally.total = inputs.size();
  ProgressDisplay progress(!options.quiet && ::isatty(STDERR_FILENO) == 1);
  size_t written = 0;
  unsigned workers_done = 0;
  bool report_failed = false;
  while (written < inputs.size() && workers_done < jobs) {
    for (const SkinRecord& record : collector.TakeInOrder(written, workers_done)) {
      Count(tally, record);
      if (!report_failed && !report.Append(RecordJson(record))) report_failed = true;
      if (gallery) gallery->Add(record);  // after a failure it writes nothing more
    }
    progress.Show(tally, std::chrono::duration<double>(Clock::now() - start).count());
  }
  workers.clear();  // joins
  if (png_files && options.png_cache_counts != nullptr) *options.png_cache_counts = png_files->Now();
  for (const SkinRecord& record : collector.TakeInOrder(written, workers_done, false)) {
    Count(tally, record);
    if (!report_failed && !report.Append(RecordJson(record))) report_failed = true;
    if (gallery) gallery->Add(record);
  }
  progress.Clear();

  if (report_failed || !report.Close()) {
    Complain("cannot write the report \"" + report.Path() + "\": " + report.Error());
    return kCannotRun;
  }
  if (gallery && !gallery->Finish()) {
    Complain(gallery_failure());
    return kCannotRun;
  }
  if (!options.quiet) {
    std::fprintf(stderr, "%s\n", SummaryLine(tally, std::chrono::duration<double>(Clock::now() - start).count()).c_str());
  }
  if (g_interrupted.load()) {
    Complain("interrupted: the report holds the " + GroupedCount(tally.Done()) + " skins that finished");
    return kInterrupted;
  }
  return tally.converted + tally.duplicates == tally.total ? kAllConverted : kSomeNotConverted;
}

}  // namespace skinslice::batch
