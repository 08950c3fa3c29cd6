#include "support/batch/batch_fixtures.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <sstream>

#include "support/batch/zip_builder.h"
#include "support/temp_dir.h"

namespace skinslice::test {

namespace fs = std::filesystem;

fs::path SkinsliceBatchExecutable() { return SKINSLICE_BATCH_EXE; }

RunResult RunSkinsliceBatch(const fs::path& dir, const std::vector<std::string>& args, const RunLimits& limits) {
  return RunProgram(SkinsliceBatchExecutable(), dir, args, limits);
}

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
  for (const std::string& name : names) files[name] = SampleSkin().at(name);
  return files;
}

std::vector<uint8_t> ArchiveOf(const SkinFiles& files, const std::string& folder) {
  std::vector<ZipItem> items;
  for (const auto& [name, bytes] : files) items.push_back({folder + name, bytes});
  return WriteZipWithLibarchive(items);
}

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
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
      ADD_FAILURE() << "not a JSON object: " << line;
      continue;
    }
    records.push_back(record);
  }
  return records;
}

::testing::AssertionResult ConvertedAsSkinsliceDoes(const nlohmann::json& record, const fs::path& outdir,
                                                    const SkinFiles& files) {
  if (record.value("outcome", "") != "converted" || !record["error"].is_null()) {
    return ::testing::AssertionFailure() << "not converted: " << record.dump();
  }
  const fs::path web = outdir / record["name"].get<std::string>() / "web";
  if (!fs::is_directory(web)) return ::testing::AssertionFailure() << "no folder " << web;
  const FileTree written = ReadTree(web);
  if (record["files"] != written.size()) {
    return ::testing::AssertionFailure() << "the record counts " << record["files"] << " files, " << web << " holds "
                                         << written.size();
  }
  const OracleRun& oracle = SkinsliceOracle(files);
  if (oracle.exit_status != 0) return ::testing::AssertionFailure() << "skinslice itself fails on these files";
  return SameTree(written, oracle.web);
}

std::vector<std::string> WarningCodes(const nlohmann::json& record) {
  std::vector<std::string> codes;
  for (const auto& warning : record["warnings"]) codes.push_back(warning["code"].get<std::string>());
  return codes;
}

}  // namespace skinslice::test
