/*
 * Feeds the batch converter with skins and checks what it leaves behind. Input travels as a map of
 * names to bytes, which becomes an archive or a folder; output is read back into maps and JSON
 * records. A converted skin is then compared with the tree that skinslice writes for the same
 * input, and that run is cached under the input's bytes. The readers record a test failure for a
 * malformed line and go on where they can, while the comparisons return an assertion result that
 * names the differences.
 */
#include "support/batch/batch_fixtures.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#include "support/batch/zip_builder.h"
#include "support/temp_dir.h"

namespace skinslice::test {

namespace fs = std::filesystem;

fs::path SkinsliceBatchExecutable() { return BuildDirectory() / "skinslice-batch"; }

RunResult RunSkinsliceBatch(const fs::path& dir, const std::vector<std::string>& args, const RunLimits& limits) {
  return RunProgram(SkinsliceBatchExecutable(), dir, args, limits);
}

// The folder is read on the first call only; the static initialiser is thread-safe and the
// reference stays valid until the program ends.
const SkinFiles& SampleSkin() {
  static const SkinFiles files = [] {
    SkinFiles read;
    for (const auto& entry : fs::directory_iterator(SourceDirectory() / "examples" / "sample-skin")) {
      read[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    return read;
  }();
  return files;
}

SkinFiles Sample(const std::vector<std::string>& names) {
  if (names.empty()) return SampleSkin();
  SkinFiles files;
  // at() throws std::out_of_range for a name the sample lacks, so a misspelt name cannot yield an
  // empty file.
  for (const std::string& name : names) files[name] = SampleSkin().at(name);
  return files;
}

std::vector<uint8_t> ArchiveOf(const SkinFiles& files, const std::string& folder) {
  std::vector<ZipItem> items;
  // folder is a plain prefix, so it has to bring its own slash: "Skin/" and "a.png" give
  // "Skin/a.png".
  for (const auto& [name, bytes] : files) items.push_back({folder + name, bytes});
  return WriteZipWithLibarchive(items);
}

// The standard fixes mt19937's sequence, so a seed gives the same bytes on each platform. One draw
// makes one byte, its low 8 bits.
std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

std::set<std::string> NamesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

void WriteSkinFolder(const fs::path& dir, const SkinFiles& files) {
  fs::create_directories(dir);
  for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
}

FileTree ReadTree(const fs::path& dir) {
  FileTree tree;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), dir).string();
    // symlink_status looks at the link itself; status would follow it and report the target's
    // type.
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      const std::string target = fs::read_symlink(it->path()).string();
      tree[relative + "@"] = std::vector<uint8_t>(target.begin(), target.end());
    } else if (fs::is_directory(status)) {
      tree[relative + "/"] = {};
    } else {
      tree[relative] = ReadBytes(it->path());
    }
  }
  return tree;
}

const OracleRun& SkinsliceOracle(const SkinFiles& files) {
  static std::mutex mutex;
  static std::map<SkinFiles, OracleRun> runs;
  // Held while skinslice runs, so two threads asking for the same files cannot both start it.
  // References handed out earlier stay valid, because inserting into a std::map moves no element.
  const std::lock_guard lock(mutex);
  if (const auto found = runs.find(files); found != runs.end()) return found->second;
  TempDir dir;
  WriteSkinFolder(dir.Path(), files);
  OracleRun run;
  run.exit_status = RunSkinslice(dir.Path()).exit_status;
  if (fs::is_directory(dir / "web")) run.web = ReadTree(dir / "web");
  return runs.emplace(files, std::move(run)).first->second;
}

::testing::AssertionResult SameTree(const FileTree& actual, const FileTree& expected) {
  std::ostringstream differences;
  for (const auto& [path, bytes] : expected) {
    const auto found = actual.find(path);
    if (found == actual.end()) {
      differences << " missing " << path << ";";
    } else if (found->second != bytes) {
      differences << " different " << path << " (" << found->second.size() << " bytes, expected " << bytes.size()
                  << ");";
    }
  }
  for (const auto& entry : actual) {
    if (expected.count(entry.first) == 0) differences << " extra " << entry.first << ";";
  }
  if (differences.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "trees differ:" << differences.str();
}

std::vector<nlohmann::json> ReadReport(const fs::path& outdir) {
  std::vector<nlohmann::json> records;
  const std::string text = ReadText(outdir / "report.jsonl");
  if (!text.empty() && text.back() != '\n') ADD_FAILURE() << "the report's last line has no line end";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // With exceptions turned off, bad JSON comes back as a discarded value, so one bad line does
    // not hide those after it.
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
      ADD_FAILURE() << "not a JSON object: " << line;
      continue;
    }
    records.push_back(record);
  }
  return records;
}

namespace {

// The lines of text, each with its line end; a last line without one is a test failure.
std::vector<std::string> WholeLines(const std::string& text, const fs::path& file) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      ADD_FAILURE() << file << ": the last line has no line end";
      break;
    }
    // The line end is left out, so a caller's ends_with test sees the last visible characters.
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace

GalleryData ReadGalleryData(const fs::path& outdir) {
  GalleryData data;
  const fs::path assets = outdir / "assets";
  for (size_t chunk = 0;;) {
    const fs::path index_file = assets / ("gallery-index-" + std::to_string(chunk) + ".js");
    const fs::path details_file = assets / ("gallery-details-" + std::to_string(chunk) + ".js");
    if (!fs::is_regular_file(index_file) || !fs::is_regular_file(details_file)) {
      ADD_FAILURE() << "chunk " << chunk << " is linked, or is chunk 0, but its files are not there";
      break;
    }
    const std::string index_text = ReadText(index_file);
    const std::string details_text = ReadText(details_file);
    data.text += index_text + details_text;
    std::optional<size_t> next;
    // Skins known before this chunk; subtracting it from the index size gives the chunk's own
    // count.
    const size_t first = data.index.size();
    for (const std::string& line : WholeLines(index_text, index_file)) {
      if (next) ADD_FAILURE() << index_file << ": a line after the link to the next chunk: " << line;
      if (line.starts_with("M(") && line.ends_with(");")) {
        // Cuts off "M(" and ");": the line M(12); has 6 characters, so 2 are taken from position
        // 2, giving 12.
        next = std::stoul(line.substr(2, line.size() - 4));
        if (*next != chunk + 1) ADD_FAILURE() << index_file << ": links chunk " << *next;
        continue;
      }
      if (!line.starts_with("S(") || !line.ends_with(");")) {
        ADD_FAILURE() << index_file << ": not a skin's line: " << line;
        continue;
      }
      data.index.push_back(nlohmann::json::parse(line.substr(2, line.size() - 4)));
    }
    std::vector<std::string> details = WholeLines(details_text, details_file);
    // A batch still running may have written the details of a skin whose index line is to come.
    if (details.size() < data.index.size() - first) {
      ADD_FAILURE() << details_file << ": " << details.size() << " lines for " << data.index.size() - first << " skins";
    }
    // Surplus lines are dropped so that index and details stay paired by position; if there are
    // too few, those present are kept.
    details.resize(std::min(details.size(), data.index.size() - first));
    for (const std::string& line : details) {
      // The number goes on across chunks: after 2 skins in chunk 0, the first line of chunk 1 must
      // start with "D(2,". A rejected line adds nothing, so the expected number stays and later
      // lines, numbered one higher, fail as well.
      const std::string start = "D(" + std::to_string(data.details.size()) + ",";
      if (!line.starts_with(start) || !line.ends_with(");")) {
        ADD_FAILURE() << details_file << ": not the details of skin " << data.details.size() << ": " << line;
        continue;
      }
      data.details.push_back(nlohmann::json::parse(line.substr(start.size(), line.size() - start.size() - 2)));
    }
    data.chunk_skins.push_back(data.index.size() - first);
    // Only a link to the very next chunk is followed, so chunk always grows and a link back cannot
    // loop.
    if (!next || *next != chunk + 1) break;
    chunk = *next;
  }
  return data;
}

::testing::AssertionResult ConvertedAsSkinsliceDoes(const nlohmann::json& record, const fs::path& outdir,
                                                    const SkinFiles& files) {
  if (record.value("outcome", "") != "converted" || !record["error"].is_null()) {
    return ::testing::AssertionFailure() << "not converted: " << record.dump();
  }
  const fs::path web = outdir / record["name"].get<std::string>() / "web";
  if (!fs::is_directory(web)) return ::testing::AssertionFailure() << "no folder " << web;
  const FileTree written = ReadTree(web);
  // ReadTree's size counts each entry, so a folder inside web would add one to it.
  if (record["files"] != written.size()) {
    return ::testing::AssertionFailure() << "the record counts " << record["files"] << " files, " << web << " holds "
                                         << written.size();
  }
  const OracleRun& oracle = SkinsliceOracle(files);
  // Checked apart from the trees, so a skinslice failure is not reported as a difference in the
  // output.
  if (oracle.exit_status != 0) return ::testing::AssertionFailure() << "skinslice itself fails on these files";
  return SameTree(written, oracle.web);
}

std::vector<std::string> WarningCodes(const nlohmann::json& record) {
  std::vector<std::string> codes;
  for (const auto& warning : record["warnings"]) codes.push_back(warning["code"].get<std::string>());
  return codes;
}

}  // namespace skinslice::test
