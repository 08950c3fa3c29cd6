#include "batch/earlier_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "batch/batch_run.h"
#include "platform/owned_descriptor.h"

namespace skinslice::batch {
namespace {

// A report of a million skins is some hundreds of megabytes; one far bigger is not read. A line
// longer than any record of a real skin is skipped.
constexpr uint64_t kMaxReportBytes = uint64_t{1} << 30;
constexpr size_t kMaxLineBytes = size_t{1} << 20;
constexpr size_t kChunkBytes = size_t{1} << 16;

bool IsStringAt(const nlohmann::json& json, const char* key) {
  const auto at = json.find(key);
  return at != json.end() && at->is_string();
}

}  // namespace

EarlierReport EarlierReport::Read(int outdir) {
  EarlierReport report;
  const int fd = ::openat(outdir, kReportFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return report;
  const OwnedDescriptor closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxReportBytes) return report;
  std::string line;
  bool too_long = false;
  std::string chunk(kChunkBytes, '\0');
  uint64_t total = 0;
  while (total <= kMaxReportBytes) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<uint64_t>(got);
    std::string_view rest(chunk.data(), static_cast<size_t>(got));
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      if (!too_long && line.size() + end <= kMaxLineBytes) {
        line.append(rest.substr(0, end));
        report.AddLine(line);
      }
      line.clear();
      too_long = false;
      rest.remove_prefix(end + 1);
    }
    if (too_long || line.size() + rest.size() > kMaxLineBytes) {
      too_long = true;
      line.clear();
    } else {
      line.append(rest);
    }
  }
  // A last line without its line end was cut short by a stopped run: it is not taken.
  return report;
}

void EarlierReport::AddLine(std::string_view line) {
  // This version's lines, the whole report on every later run, are passed over unparsed.
  if (line.find("\"sha256\"") != std::string_view::npos) return;
  const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
  if (!json.is_object() || json.contains("sha256") || !IsStringAt(json, "name") || !IsStringAt(json, "source") ||
      !IsStringAt(json, "outcome")) {
    return;
  }
  const std::string& outcome = json["outcome"].get_ref<const std::string&>();
  if (outcome != "converted" && outcome != "failed") return;
  const std::string& name = json["name"].get_ref<const std::string&>();
  const std::string& source = json["source"].get_ref<const std::string&>();
  const auto [at, added] = sources_.try_emplace(name, source);
  if (!added && at->second != source) at->second.reset();
}

bool EarlierReport::Names(const std::string& name, const std::string& source) const {
  const auto at = sources_.find(name);
  return at != sources_.end() && at->second == source;
}

}  // namespace skinslice::batch
