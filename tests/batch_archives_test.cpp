// Skin archives as they come from the wild, each converted alone by skinslice-batch: which
// entries stand for the input names, the ways an archive can be packed, damaged or hostile.
// The oracle for a converted skin is skinslice itself, run in a folder that holds the entries the
// test expects to be chosen; the record in report.jsonl and the folders beside OUTDIR are checked
// for every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/batch/batch_fixtures.h"
#include "support/batch/zip_builder.h"
#include "support/bmp_writer.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace skinslice::test::batch_archives_test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kInputNames = {"gen.bmp", "pledit.bmp", "video.bmp", "mb.bmp", "avs.bmp", "pledit.txt"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What follows the entry name's last separator, in lower case: the input name it may stand for.
std::string InputNameOf(const std::string& entry_name) {
  const size_t last = entry_name.find_last_of("/\\");
  return Lower(last == std::string::npos ? entry_name : entry_name.substr(last + 1));
}

const std::vector<uint8_t>& Sample(const std::string& name) { return SampleSkin().at(name); }

// Bytes that must never be chosen: another valid sheet (the sample's video sheet) for a sheet,
// settings with other colours for pledit.txt. Either gives other output than the real file.
std::vector<uint8_t> Decoy(const std::string& input_name) {
  if (input_name == "pledit.txt") return Bytes("[Text]\r\nNormal=#123456\r\nNormalBG=#654321\r\n");
  return Sample("video.bmp");
}

// The sample skin's six files as entries in folder.
std::vector<ZipItem> SkinItems(const std::string& folder) {
  std::vector<ZipItem> items;
  for (const std::string& name : kInputNames) items.push_back({folder + name, Sample(name)});
  return items;
}

// The names of SkinItems(folder).
std::vector<std::string> SkinNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : kInputNames) names.push_back(folder + name);
  return names;
}

std::vector<ZipItem> Join(std::vector<ZipItem> first, const std::vector<ZipItem>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

enum class Packing { kLibarchiveDeflate, kLibarchiveStore, kLibarchiveEncrypted, kPlainDeflate, kPlainBzip2 };

// Turns the archive made of the items into the one the batch gets (plain packings only).
using Damage = std::function<std::vector<uint8_t>(const PlainZip&)>;

// The entries are made when a case runs: ctest starts this program once per test, and every start
// builds the whole table.
using Items = std::function<std::vector<ZipItem>()>;

struct ArchiveCase {
  std::string name;
  std::string file_name;  // the archive's file name; the skin's name is this without extension
  Items items;
  Packing packing = Packing::kLibarchiveDeflate;
  Damage damage;
  std::string outcome;                // "converted", "failed", "not a skin"
  std::vector<std::string> chosen;    // converted: the entries that must stand for the input names
  std::string error_class;            // failed: the record's error class
  std::string message_part;           // failed: part of the message
};

void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

ArchiveCase Converted(std::string name, std::string file_name, Items items, Packing packing,
                      std::vector<std::string> chosen, Damage damage = nullptr) {
  return {std::move(name), std::move(file_name), std::move(items), packing, std::move(damage), "converted",
          std::move(chosen), "", ""};
}

ArchiveCase NotASkin(std::string name, std::string file_name, Items items) {
  return {std::move(name), std::move(file_name), std::move(items), Packing::kLibarchiveDeflate, nullptr, "not a skin",
          {}, "", ""};
}

ArchiveCase Failed(std::string name, std::string file_name, Items items, Packing packing, Damage damage,
                   std::string message_part) {
  return {std::move(name), std::move(file_name), std::move(items), packing, std::move(damage), "failed", {},
          "EArchiveError", std::move(message_part)};
}

std::vector<uint8_t> ArchiveBytes(const ArchiveCase& c, const std::vector<ZipItem>& items) {
  switch (c.packing) {
    case Packing::kLibarchiveDeflate:
      return WriteZipWithLibarchive(items);
    case Packing::kLibarchiveStore:
      return WriteZipWithLibarchive(items, {ZipMethod::kStore, std::nullopt});
    case Packing::kLibarchiveEncrypted:
      return WriteZipWithLibarchive(items, {ZipMethod::kDeflate, std::string("secret")});
    case Packing::kPlainDeflate:
    case Packing::kPlainBzip2: {
      const ZipMethod method = c.packing == Packing::kPlainBzip2 ? ZipMethod::kBzip2 : ZipMethod::kDeflate;
      const PlainZip zip = WritePlainZip(items, method);
      return c.damage ? c.damage(zip) : zip.bytes;
    }
  }
  return {};
}

// The input files a converted case must come out as: each chosen entry's bytes under its input name
// (of entries with one name, the last).
SkinFiles ChosenFiles(const ArchiveCase& c, const std::vector<ZipItem>& items) {
  SkinFiles files;
  for (const std::string& entry : c.chosen) {
    const auto item = std::find_if(items.rbegin(), items.rend(), [&](const ZipItem& i) { return i.name == entry; });
    EXPECT_NE(item, items.rend()) << entry;
    if (item == items.rend()) continue;
    EXPECT_EQ(files.count(InputNameOf(entry)), 0u) << "two chosen entries for " << InputNameOf(entry);
    files[InputNameOf(entry)] = item->bytes;
  }
  return files;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

std::vector<ArchiveCase> ArchiveCases() {
  const auto sample = [] { return SkinItems("My Skin 2/"); };
  const auto kDeflate = Packing::kLibarchiveDeflate;
  std::vector<ArchiveCase> cases;

  cases.push_back(Converted("top folder with blanks in its name", "My Skin 2.wsz", sample, kDeflate,
                            SkinNames("My Skin 2/")));
  // Separators of another system, and copies one level deeper that must lose.
  cases.push_back(Converted("backslash separators", "backslash.wsz",
                            [] {
                              return Join(SkinItems("Skin\\"), {{"Skin\\old\\gen.bmp", Decoy("gen.bmp")},
                                                                {"Skin\\old\\pledit.txt", Decoy("pledit.txt")}});
                            },
                            kDeflate, SkinNames("Skin\\")));
  cases.push_back(Converted("upper-case names, two inputs only", "UPPER.WSZ",
                            [] {
                              return std::vector<ZipItem>{{"SKIN/GEN.BMP", Sample("gen.bmp")},
                                                          {"SKIN/PLEDIT.TXT", Sample("pledit.txt")}};
                            },
                            kDeflate, {"SKIN/GEN.BMP", "SKIN/PLEDIT.TXT"}));
  // The later entry wins at one depth; the decoys are the exact spelling, or first in byte order,
  // so that neither of those can be what decides.
  cases.push_back(Converted("two spellings at one depth: the later in the archive", "spellings.wsz",
                            [] {
                              return std::vector<ZipItem>{{"Skin/gen.bmp", Decoy("gen.bmp")},
                                                          {"Skin/GEN.BMP", Sample("gen.bmp")},
                                                          {"Skin/pledit.txt", Decoy("pledit.txt")},
                                                          {"Skin/Pledit.txt", Sample("pledit.txt")},
                                                          {"Skin/AVS.BMP", Decoy("avs.bmp")},
                                                          {"Skin/Avs.bmp", Sample("avs.bmp")},
                                                          {"Skin/mB.bmp", Decoy("mb.bmp")},
                                                          {"Skin/readme.txt", Bytes("between the two")},
                                                          {"Skin/Mb.bmp", Sample("mb.bmp")}};
                            },
                            kDeflate, {"Skin/GEN.BMP", "Skin/Pledit.txt", "Skin/Avs.bmp", "Skin/Mb.bmp"}));
  // The same name twice: the batch must read the later entry's bytes, not the first of that name.
  cases.push_back(Converted("one name twice: the later entry", "twice.wsz",
                            [] {
                              return std::vector<ZipItem>{{"Skin/gen.bmp", Decoy("gen.bmp")},
                                                          {"Skin/pledit.txt", Decoy("pledit.txt")},
                                                          {"Skin/gen.bmp", Sample("gen.bmp")},
                                                          {"Skin/pledit.txt", Sample("pledit.txt")}};
                            },
                            Packing::kPlainDeflate, {"Skin/gen.bmp", "Skin/pledit.txt"}));
  cases.push_back(Converted("an exact spelling deeper than an inexact one: the shallow one", "shallow.wsz",
                            [] {
                              return std::vector<ZipItem>{{"Skin/extra/gen.bmp", Decoy("gen.bmp")},
                                                          {"Skin/GEN.BMP", Sample("gen.bmp")},
                                                          {"a/b/c/pledit.txt", Decoy("pledit.txt")},
                                                          {"Pledit.TXT", Sample("pledit.txt")}};
                            },
                            kDeflate, {"Skin/GEN.BMP", "Pledit.TXT"}));
  cases.push_back(
      Converted("stored entries", "stored.wsz", sample, Packing::kLibarchiveStore, SkinNames("My Skin 2/")));
  cases.push_back(Converted("bzip2 entries", "bzip2.wsz", sample, Packing::kPlainBzip2, SkinNames("My Skin 2/")));
  cases.push_back(Converted("deflated entries with their sizes in the local headers", "plain.zip", sample,
                            Packing::kPlainDeflate, SkinNames("My Skin 2/")));
  cases.push_back(Converted(
      "junk entries beside the skin", "junk.wsz",
      [=] {
        return Join({{"Thumbs.db", Bytes("thumbnails")},
                     // normal.cur would be an input (the classic windows' cursor): another name.
                     {"cursors/arrow.cur", Bytes("cursor")},
                     {"cursors/gen.bmp.cur", Bytes("cursor")},
                     {"readme.html", Bytes("<html><body>a skin</body></html>")},
                     {"__MACOSX/._gen.bmp", Bytes("resource fork")},
                     {"gen.bmp.bak", Decoy("gen.bmp")},
                     {"pledit", Decoy("pledit.txt")},
                     {"My Skin 2/", {}, ZipItemKind::kFolder}},
                    sample());
      },
      kDeflate, SkinNames("My Skin 2/")));
  // A link and a folder at the top, named as inputs, would win by depth if they counted.
  cases.push_back(Converted("links and folders named as inputs do not count", "links.wsz",
                            [=] {
                              return Join({{"gen.bmp", Bytes("/etc/passwd"), ZipItemKind::kLink},
                                           {"avs.bmp", Bytes("My Skin 2/avs.bmp"), ZipItemKind::kLink},
                                           {"pledit.txt/", {}, ZipItemKind::kFolder}},
                                          sample());
                            },
                            kDeflate, SkinNames("My Skin 2/")));
  cases.push_back(Converted("20,000 entries, the skin last", "many.wsz",
                            [=] {
                              std::vector<ZipItem> items;
                              for (size_t i = 0; items.size() < 20000 - kInputNames.size(); ++i) {
                                items.push_back({"junk/" + std::to_string(i % 100) + "/" + std::to_string(i) + ".dat",
                                                 Bytes(std::to_string(i))});
                              }
                              return Join(std::move(items), sample());
                            },
                            Packing::kLibarchiveStore, SkinNames("My Skin 2/")));
  cases.push_back(Converted("../ and absolute entry names", "dotdot.wsz",
                            [] {
                              return std::vector<ZipItem>{{"../../../escape.txt", Bytes("out of the folder")},
                                                          {"../../gen.bmp", Sample("gen.bmp")},
                                                          {"../pledit.txt", Sample("pledit.txt")},
                                                          {"Skin/../../avs.bmp", Sample("avs.bmp")},
                                                          {"/tmp/mb.bmp", Sample("mb.bmp")},
                                                          {"..\\..\\video.bmp", Sample("video.bmp")}};
                            },
                            kDeflate,
                            {"../../gen.bmp", "../pledit.txt", "Skin/../../avs.bmp", "/tmp/mb.bmp",
                             "..\\..\\video.bmp"}));
  cases.push_back(NotASkin("an archive of another player", "other.wsz", [] {
    return std::vector<ZipItem>{{"skin.xml", Bytes("<skin/>")},
                                {"images/window.png", Bytes("png")},
                                {"layout.ini", Bytes("[x]")}};
  }));
  cases.push_back(NotASkin("an empty archive", "empty.wsz", [] { return std::vector<ZipItem>{}; }));
  // No archive at all: the bytes replace it whole.
  cases.push_back(Failed("random bytes named .wsz", "random.wsz", [] { return std::vector<ZipItem>{}; },
                         Packing::kPlainDeflate,
                         [](const PlainZip&) {
                           std::mt19937 random(20240101);
                           std::vector<uint8_t> bytes(4096);
                           for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
                           return bytes;
                         },
                         "Cannot read archive"));
  {
    const auto items = [=] { return Join(sample(), {{"My Skin 2/readme.txt", Bytes("a skin")}}); };
    cases.push_back(Failed("truncated inside a chosen entry", "cut-entry.wsz", items, Packing::kPlainDeflate,
                           [](const PlainZip& zip) { return Cut(zip.bytes, zip.data[2] + 100); }, "Cannot read"));
    cases.push_back(Failed("truncated inside an entry after the skin", "cut-junk.wsz", items, Packing::kPlainDeflate,
                           [](const PlainZip& zip) { return Cut(zip.bytes, zip.data[6] + 2); }, "Cannot read"));
    cases.push_back(Converted("truncated inside the central directory", "cut-directory.wsz", items,
                              Packing::kPlainDeflate, SkinNames("My Skin 2/"),
                              [](const PlainZip& zip) { return Cut(zip.bytes, zip.central_headers[3] + 10); }));
  }
  // The archive's name must not hold the word the message is checked for: the message quotes it.
  cases.push_back(Failed("encrypted entries", "locked.wsz", sample, Packing::kLibarchiveEncrypted, nullptr,
                         "\". The entry is encrypted"));
  // Every name flagged as UTF-8, two of them Latin-1: libarchive warns about those (and gives no
  // name for them), which must not end the archive, before the skin's entries or between.
  cases.push_back(Converted("names flagged as UTF-8 that are not", "latin1.wsz",
                            [] {
                              return std::vector<ZipItem>{{"Skin/read\xE9me.txt", Bytes("not a skin file")},
                                                          {"Skin/gen.bmp", Sample("gen.bmp")},
                                                          {"Skin/caf\xE9.txt", Bytes("not a skin file either")},
                                                          {"Skin/avs.bmp", Sample("avs.bmp")},
                                                          {"Skin/pledit.txt", Sample("pledit.txt")}};
                            },
                            Packing::kPlainDeflate, {"Skin/gen.bmp", "Skin/avs.bmp", "Skin/pledit.txt"},
                            [](const PlainZip& zip) {
                              std::vector<uint8_t> bytes = zip.bytes;
                              for (const size_t at : zip.local_headers) {
                                PatchU16(bytes, at + kLocalFlagsField, kUtf8NameFlag);
                              }
                              for (const size_t at : zip.central_headers) {
                                PatchU16(bytes, at + kCentralFlagsField, kUtf8NameFlag);
                              }
                              return bytes;
                            }));
  return cases;
}

// Converts the one archive in a scratch folder with OUTDIR two levels down and checks the run:
// its status, its record, OUTDIR's content, and that nothing beside OUTDIR changed.
RunResult RunAndCheck(const std::string& file_name, const std::vector<uint8_t>& archive, const std::string& outcome,
                      const SkinFiles& chosen, const std::string& error_class, const std::string& message_part,
                      const RunLimits& limits = {}) {
  TempDir root;
  fs::create_directories(root / "inputs");
  fs::create_directories(root / "deep");
  WriteText(root / "deep" / "sentinel", "stays as it is");
  WriteBytes(root / "inputs" / file_name, archive);
  const FileTree before = ReadTree(root.Path());

  const RunResult run =
      RunSkinsliceBatch(root.Path(), {"-q", "-j", "1", "-o", "deep/out", "inputs/" + file_name}, limits);

  EXPECT_EQ(run.exit_status, outcome == "converted" ? 0 : 1) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  // Nothing but OUTDIR changes beside it, whatever the entry names say.
  FileTree after = ReadTree(root.Path());
  std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("deep/out"); });
  EXPECT_TRUE(SameTree(after, before));

  const fs::path outdir = root / "deep" / "out";
  const auto records = ReadReport(outdir);
  if (records.size() != 1) {
    ADD_FAILURE() << records.size() << " records";
    return run;
  }
  const auto& record = records[0];
  const std::string skin_name = file_name.substr(0, file_name.rfind('.'));
  EXPECT_EQ(record["name"], skin_name);
  EXPECT_EQ(record["source"], "inputs/" + file_name);
  EXPECT_EQ(record["outcome"], outcome) << record.dump();
  EXPECT_EQ(record["warnings"], nlohmann::json::array());
  std::set<std::string> outdir_names;
  for (const auto& entry : fs::directory_iterator(outdir)) outdir_names.insert(entry.path().filename().string());

  if (outcome == "converted") {
    EXPECT_TRUE(ConvertedAsSkinsliceDoes(record, outdir, chosen));
    EXPECT_EQ(outdir_names, (std::set<std::string>{"report.jsonl", "assets", skin_name}));
  } else {
    // Nothing is made for a skin whose archive cannot be read or holds no input (assets/ holds the
    // module of the classic windows, once per OUTDIR).
    EXPECT_EQ(outdir_names, (std::set<std::string>{"report.jsonl", "assets"}));
    EXPECT_EQ(record["files"], 0);
    if (outcome == "failed") {
      if (!record["error"].is_object()) {
        ADD_FAILURE() << record.dump();
        return run;
      }
      EXPECT_EQ(record["error"]["class"], error_class);
      EXPECT_NE(record["error"]["message"].get<std::string>().find(message_part), std::string::npos)
          << record["error"]["message"];
      EXPECT_EQ(record["error"]["file"], "inputs/" + file_name);
    } else {
      EXPECT_TRUE(record["error"].is_null());
    }
  }
  return run;
}

class ArchiveSkin : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveSkin, EndsAsItsRecordSaysAndConvertsAsSkinsliceWould) {
  const ArchiveCase& c = GetParam();
  const std::vector<ZipItem> items = c.items();
  RunAndCheck(c.file_name, ArchiveBytes(c, items), c.outcome, ChosenFiles(c, items), c.error_class, c.message_part);
}

INSTANTIATE_TEST_SUITE_P(Batch, ArchiveSkin, ::testing::ValuesIn(ArchiveCases()), CaseName<ArchiveCase>);

// An archive holding the files of two skins, as some real ones do: first one skin's sheets, then
// the other's under the same names in other letter cases, then files of the second skin only.
// Unpacked where letter case is ignored, the second skin replaces the first: web/ and classic/
// must both be the second skin's, never one skin's art under the other's title bar.
BmpPicture Pattern(int32_t width, int32_t height, uint32_t base, uint32_t step) {
  BmpPicture picture{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(base + step * static_cast<uint32_t>((x / 4 + y / 3) % 5));
  }
  return picture;
}

TEST(TwoSkinsInOneArchive, WebAndClassicComeFromTheLaterSet) {
  struct Sheet {
    const char* earlier;  // nullptr: the later skin's only
    const char* later;
    int32_t width, height;
  };
  const Sheet sheets[] = {
      {"main.bmp", "main.BMP", 275, 116},         {"eqmain.bmp", "Eqmain.BMP", 275, 315},
      {"cbuttons.bmp", "CButtons.bmp", 136, 36},  {"shufrep.bmp", "Shufrep.BMP", 92, 85},
      {"balance.bmp", "balance.BMP", 68, 433},    {"playpaus.bmp", "Playpaus.bmp", 42, 9},
      {"gen.bmp", "GEN.BMP", 194, 109},           {nullptr, "titlebar.bmp", 344, 87},
      {nullptr, "text.bmp", 155, 74},             {nullptr, "volume.bmp", 68, 433},
      {nullptr, "posbar.bmp", 307, 10},           {nullptr, "monoster.bmp", 58, 24},
  };
  std::vector<ZipItem> earlier_items, later_items;
  SkinFiles earlier_folder, later_folder;  // by the names stored in the archive
  for (const Sheet& sheet : sheets) {
    if (sheet.earlier) {
      const auto bytes = WriteBmp(Pattern(sheet.width, sheet.height, 0xC02010, 0x081004));
      earlier_items.push_back({sheet.earlier, bytes});
      earlier_folder[sheet.earlier] = bytes;
    }
    const auto bytes = WriteBmp(Pattern(sheet.width, sheet.height, 0x1040A0, 0x040A10));
    later_items.push_back({sheet.later, bytes});
    later_folder[sheet.later] = bytes;
  }
  earlier_items.push_back({"pledit.txt", Bytes("[Text]\r\nNormal=#C02010\r\n")});
  earlier_folder["pledit.txt"] = earlier_items.back().bytes;
  later_items.push_back({"Pledit.txt", Bytes("[Text]\r\nNormal=#1040A0\r\n")});
  later_folder["Pledit.txt"] = later_items.back().bytes;

  TempDir dir;
  WriteBytes(dir / "twoskins.wsz", WritePlainZip(Join(earlier_items, later_items), ZipMethod::kDeflate).bytes);
  WriteSkinFolder(dir / "later" / "twoskins", later_folder);
  WriteSkinFolder(dir / "earlier" / "twoskins", earlier_folder);
  const std::pair<std::string, std::string> runs[] = {
      {"out", "twoskins.wsz"}, {"out-later", "later/twoskins"}, {"out-earlier", "earlier/twoskins"}};
  for (const auto& [outdir, input] : runs) {
    const RunResult run = RunSkinsliceBatch(dir.Path(), {"-q", "-o", outdir, input});
    ASSERT_EQ(run.exit_status, 0) << input << ": " << run.standard_error;
  }

  const auto records = ReadReport(dir / "out");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(ConvertedAsSkinsliceDoes(records[0], dir / "out",
                                       {{"gen.bmp", later_folder.at("GEN.BMP")}, {"pledit.txt", later_folder.at("Pledit.txt")}}));
  // classic/ as for a folder of the later set, whose names are those of the archive's entries;
  // and not as for the earlier set, so that the two sets are told apart at all.
  // skin.json alone names the input's digests, which differ between an archive and a folder.
  FileTree classic = ReadTree(dir / "out" / "twoskins" / "classic");
  FileTree later = ReadTree(dir / "out-later" / "twoskins" / "classic");
  auto json_without_digests = [](FileTree& tree) {
    auto json = nlohmann::json::parse(tree.at("skin.json"));
    json.erase("md5");
    json.erase("sha256");
    tree.erase("skin.json");
    return json;
  };
  EXPECT_EQ(json_without_digests(classic), json_without_digests(later));
  EXPECT_TRUE(SameTree(classic, later));
  const FileTree earlier = ReadTree(dir / "out-earlier" / "twoskins" / "classic");
  for (const char* file : {"main.png", "eqmain.png", "window-main.png", "window-equalizer.png"}) {
    ASSERT_TRUE(classic.count(file) && earlier.count(file)) << file;
    EXPECT_NE(classic.at(file), earlier.at(file)) << file;
  }
}

// Entries bigger than any input can be: inflating one never goes past the cap of its input name,
// whatever the headers claim. The batch runs with its address space limited to 1 GiB (not under
// the sanitizers, which reserve terabytes), and the kernel's count of its resident memory shows
// that the 200 MiB were never held.
constexpr uint64_t kAddressSpaceLimit = uint64_t{1} << 30;
constexpr uint64_t kSheetCap = (uint64_t{64} << 20) + (uint64_t{64} << 10);
constexpr uint64_t kSettingsCap = uint64_t{16} << 20;
// Holding the whole 200 MiB entry would need at least that much beyond a run on the sample skin;
// reading up to the cap, with the reading buffer's growth, stays well below it.
constexpr long kExtraResidentKib = 200 * 1024;

struct OversizedCase {
  std::string name;
  std::string input;          // the input name the big entry stands for
  uint64_t size;              // its real size
  uint64_t claimed_size;      // 0, or the uncompressed size patched into both headers
  bool claim_small_packed;    // its compressed size patched to 1,000 bytes too
  bool zip64;                 // the sizes in zip64 extra fields
  std::string outcome;
  std::string message_part;
};

void PrintTo(const OversizedCase& c, std::ostream* os) { *os << c.name; }

// Zeros for a sheet; for the settings, a real [Text] section followed by comment lines up to size.
std::vector<uint8_t> BigContent(const std::string& input, uint64_t size) {
  if (input != "pledit.txt") return std::vector<uint8_t>(size, 0);
  // Built as bytes, not by concatenating strings: g++ 12 at -O2 and above warns falsely
  // (-Wrestrict) inside std::string there.
  std::vector<uint8_t> text = Bytes("[Text]\r\nNormal=#00FF00\r\nNormalBG=#000000\r\n");
  std::vector<uint8_t> comment(1024, 'x');
  comment.front() = ';';
  comment[1022] = '\r';
  comment[1023] = '\n';
  while (text.size() + comment.size() <= size) text.insert(text.end(), comment.begin(), comment.end());
  text.resize(static_cast<size_t>(size), ' ');
  return text;
}

long BaselineResidentKib() {
  static const long baseline = [] {
    TempDir dir;
    WriteBytes(dir / "sample.wsz", WritePlainZip(SkinItems("Skin/"), ZipMethod::kDeflate).bytes);
    return RunSkinsliceBatch(dir.Path(), {"-q", "-j", "1", "-o", "out", "sample.wsz"}, RunLimits{kAddressSpaceLimit})
        .peak_rss_kib;
  }();
  return baseline;
}

class OversizedEntry : public ::testing::TestWithParam<OversizedCase> {};

// The sample skin in an archive with the case's big entry in place of its input; made once per
// big entry, the headers patched per case.
PlainZip OversizedArchive(const OversizedCase& c, size_t& index) {
  static std::map<std::tuple<std::string, uint64_t, bool>, std::pair<PlainZip, size_t>> made;
  auto found = made.find({c.input, c.size, c.zip64});
  if (found == made.end()) {
    std::vector<ZipItem> items = SkinItems("Skin/");
    const auto big =
        std::find_if(items.begin(), items.end(), [&](const ZipItem& i) { return i.name == "Skin/" + c.input; });
    big->bytes = BigContent(c.input, c.size);
    const size_t at = static_cast<size_t>(big - items.begin());
    const PlainZip zip = WritePlainZip(items, ZipMethod::kDeflate, c.zip64);
    found = made.emplace(std::make_tuple(c.input, c.size, c.zip64), std::make_pair(zip, at)).first;
  }
  index = found->second.second;
  return found->second.first;
}

TEST_P(OversizedEntry, IsNeverReadPastItsCap) {
  const OversizedCase& c = GetParam();
  // Measured before this process holds any big entry, since the child's count starts with what
  // it inherits.
  const long baseline = BaselineResidentKib();
  size_t index = 0;
  PlainZip zip = OversizedArchive(c, index);
  if (c.claimed_size != 0 && c.zip64) {
    PatchU64(zip.bytes, zip.local_zip64_sizes[index], c.claimed_size);
    PatchU64(zip.bytes, zip.central_zip64_sizes[index], c.claimed_size);
  } else if (c.claimed_size != 0) {
    PatchU32(zip.bytes, zip.local_headers[index] + kLocalUncompressedSizeField, static_cast<uint32_t>(c.claimed_size));
    PatchU32(zip.bytes, zip.central_headers[index] + kCentralUncompressedSizeField,
             static_cast<uint32_t>(c.claimed_size));
  }
  if (c.claim_small_packed) {
    PatchU32(zip.bytes, zip.local_headers[index] + kLocalCompressedSizeField, 1000);
    PatchU32(zip.bytes, zip.central_headers[index] + kCentralCompressedSizeField, 1000);
  }
  // Only a converted case needs the big content again, for the oracle.
  SkinFiles files;
  if (c.outcome == "converted") {
    files = SampleSkin();
    files[c.input] = BigContent(c.input, c.size);
  }

  const RunResult run = RunAndCheck("big.wsz", zip.bytes, c.outcome, files, "EArchiveError", c.message_part,
                                    RunLimits{kAddressSpaceLimit});
  if (!BuiltWithSanitizers()) {
    EXPECT_LT(run.peak_rss_kib, baseline + kExtraResidentKib);
  }
}

const std::string kSheetCapMessage =
    "It is bigger than any input can be (more than " + std::to_string(kSheetCap) + " bytes)";
const std::string kSettingsCapMessage =
    "It is bigger than any input can be (more than " + std::to_string(kSettingsCap) + " bytes)";

INSTANTIATE_TEST_SUITE_P(
    Batch, OversizedEntry,
    ::testing::Values(
        OversizedCase{"gen.bmp inflating to 200 MiB of zeros", "gen.bmp", uint64_t{200} << 20, 0, false, false,
                      "failed", kSheetCapMessage},
        OversizedCase{"the same claiming 1,000 bytes", "gen.bmp", uint64_t{200} << 20, 1000, false, false, "failed",
                      kSheetCapMessage},
        // The inflater then runs out of input long before the cap.
        OversizedCase{"the same claiming 1,000 bytes packed in 1,000", "gen.bmp", uint64_t{200} << 20, 1000, true,
                      false, "failed", "Cannot read \"Skin/gen.bmp\" in archive"},
        // Sizes that lie upwards: a buffer made ready for the claim would not fit in the address
        // space, and the skin would end as EOutOfMemory instead.
        OversizedCase{"the same claiming about 4 GiB", "gen.bmp", uint64_t{200} << 20, 0xFFFFFFF0u, false, false,
                      "failed", kSheetCapMessage},
        OversizedCase{"the same in zip64 claiming 2^40 bytes", "gen.bmp", uint64_t{200} << 20, uint64_t{1} << 40,
                      false, true, "failed", kSheetCapMessage},
        OversizedCase{"pledit.txt one byte past its cap", "pledit.txt", kSettingsCap + 1, 0, false, false, "failed",
                      kSettingsCapMessage},
        OversizedCase{"pledit.txt of exactly its cap", "pledit.txt", kSettingsCap, 0, false, false, "converted", ""}),
    CaseName<OversizedCase>);

}  // namespace
}  // namespace skinslice::test::batch_archives_test
