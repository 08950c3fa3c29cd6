// classic_sizes SKINS_FOLDER OUTDIR: for every skin folder in SKINS_FOLDER and its converted
// OUTDIR/<name>/classic/, the bytes of each classic sheet PNG beside the same sheet written as a
// 24-bit PNG at deflate level 9 with the best of the five filters per row (the encoding of web/
// pieces), and the totals. The reference files are written to a scratch folder and measured.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classic/classic_inputs.h"
#include "imaging/bitmap_ops.h"
#include "imaging/png_save.h"
#include "platform/exceptions.h"
#include "platform/folder_source.h"

namespace fs = std::filesystem;

namespace {

struct Totals {
  uint64_t ours = 0, reference = 0, pixels = 0;
  int sheets = 0;
};

uint64_t FileBytes(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: classic_sizes SKINS_FOLDER OUTDIR\n");
    return 2;
  }
  const fs::path skins = argv[1], outdir = argv[2];
  const fs::path scratch = fs::temp_directory_path() / ("classic_sizes." + std::to_string(::getpid()));
  fs::create_directories(scratch);
  std::map<std::string, Totals> per_sheet;
  Totals all;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(skins)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    const fs::path classic = outdir / folder.filename() / "classic";
    // Sheets are found as the batch finds them: in any letter case.
    const skinslice::FolderSource source = skinslice::FolderSource::Open(folder.string());
    for (const std::string_view name : skinslice::classic::kClassicSheetNames) {
      const std::string stem(skinslice::classic::SheetStem(name));
      const std::optional<std::string> real_name = source.FindInputFile(std::string(name));
      const fs::path ours = classic / (stem + ".png");
      if (!real_name || !fs::exists(ours)) continue;
      const fs::path sheet = folder / *real_name;
      try {
        const skinslice::TBitmap bitmap = skinslice::LoadBitmap32(sheet.string());
        const fs::path reference = scratch / (stem + ".png");
        skinslice::SaveBitmapAsPng(bitmap, reference.string());
        Totals& t = per_sheet[stem];
        for (Totals* totals : {&t, &all}) {
          totals->ours += FileBytes(ours);
          totals->reference += FileBytes(reference);
          totals->pixels += static_cast<uint64_t>(bitmap.Width()) * static_cast<uint64_t>(bitmap.Height());
          ++totals->sheets;
        }
      } catch (const skinslice::Exception& error) {
        std::fprintf(stderr, "classic_sizes: %s: %s\n", sheet.c_str(), error.Message().c_str());
      }
    }
  }
  fs::remove_all(scratch);
  std::printf("sheet\tsheets\tpixels\tclassic_bytes\treference_bytes\tratio\n");
  const auto row = [](const std::string& name, const Totals& t) {
    std::printf("%s\t%d\t%llu\t%llu\t%llu\t%.3f\n", name.c_str(), t.sheets, static_cast<unsigned long long>(t.pixels),
                static_cast<unsigned long long>(t.ours), static_cast<unsigned long long>(t.reference),
                t.reference == 0 ? 0.0 : static_cast<double>(t.ours) / static_cast<double>(t.reference));
  };
  for (const auto& [stem, totals] : per_sheet) row(stem, totals);
  row("all", all);
  return 0;
}
