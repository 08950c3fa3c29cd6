// What the batch converter's tests share: running skinslice-batch, reading its report and its
// output folders, and the oracle for a converted skin, which is skinslice itself run in a
// folder that holds the skin's input files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_program.h"

namespace skinslice::test {

std::filesystem::path SkinsliceBatchExecutable();

// Runs skinslice-batch in dir with args, as RunSkinslice runs skinslice.
RunResult RunSkinsliceBatch(const std::filesystem::path& dir, const std::vector<std::string>& args,
                            const RunLimits& limits = {});

// Input files by name, as they would lie in a skin folder.
using SkinFiles = std::map<std::string, std::vector<uint8_t>>;

// The six files of examples/sample-skin.
const SkinFiles& SampleSkin();

// The named files of the sample skin (all of them when names is empty).
SkinFiles Sample(const std::vector<std::string>& names = {});

// A zip archive (libarchive's writer) holding the files under folder.
std::vector<uint8_t> ArchiveOf(const SkinFiles& files, const std::string& folder = "Skin/");

// size bytes of a fixed pseudo-random sequence: no archive, no sheet.
std::vector<uint8_t> RandomBytes(size_t size, unsigned seed = 7);

// The names directly in dir.
std::set<std::string> NamesIn(const std::filesystem::path& dir);

// Writes the files into dir (made when missing).
void WriteSkinFolder(const std::filesystem::path& dir, const SkinFiles& files);

// Everything below dir by relative path: a file's bytes; a folder as "<path>/" with no bytes; a
// link as "<path>@" with its target as bytes. Links are not followed.
using FileTree = std::map<std::string, std::vector<uint8_t>>;
FileTree ReadTree(const std::filesystem::path& dir);

// What skinslice writes into web/ in a folder holding exactly these files (computed once per
// set of files), with its exit status.
struct OracleRun {
  int exit_status = -1;
  FileTree web;
};
const OracleRun& SkinsliceOracle(const SkinFiles& files);

// Equal trees; on a difference, names the paths that are missing, extra or different rather
// than printing bytes.
::testing::AssertionResult SameTree(const FileTree& actual, const FileTree& expected);

// The lines of report.jsonl, each parsed; a line that is not a JSON object, or a report whose
// last line lacks its line end, is a test failure.
std::vector<nlohmann::json> ReadReport(const std::filesystem::path& outdir);

// The gallery's data in OUTDIR/assets/, read as the page reads it: chunk 0's index, then each
// chunk its index links with its last line M(n), and each chunk's details. Any line that is not
// S({...}); (or a final M(next chunk);) in an index, or D(line,{...}); in the details with the
// lines counted from 0 across chunks, one for each skin of the index (the details may have more,
// whose index lines a running batch is about to write), and a chunk linked without its files, is a
// test failure.
struct GalleryData {
  std::vector<nlohmann::json> index;    // the objects of S(), in order
  std::vector<nlohmann::json> details;  // the objects of D(), for the same skins
  std::vector<size_t> chunk_skins;      // the skins of each chunk read
  std::string text;                     // every file read, one after another
};
GalleryData ReadGalleryData(const std::filesystem::path& outdir);

// The record of a converted skin says so and lists as many files as OUTDIR/<name>/web holds,
// and that folder is byte for byte what skinslice writes for files.
::testing::AssertionResult ConvertedAsSkinsliceDoes(const nlohmann::json& record, const std::filesystem::path& outdir,
                                                    const SkinFiles& files);

// A test name made of a table row's name: letters and digits kept, anything else "_".
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param_info) {
  std::string name = param_info.param.name;
  for (char& ch : name) {
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) ch = '_';
  }
  return name;
}

// The codes of a record's warnings, in order.
std::vector<std::string> WarningCodes(const nlohmann::json& record);

}  // namespace skinslice::test
