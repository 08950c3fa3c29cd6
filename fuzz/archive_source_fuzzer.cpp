// Any bytes as a skin archive read from memory: the archive source either returns or raises
// EArchiveError or EOutOfMemory, nothing else. What it returns stands for the input names by the
// entry rule, checked here against a listing of its own (the shallowest candidate, then the last
// in the archive), holds regular-file entries only, and no entry's
// bytes past the cap of its input name. Nothing touches the disk: the entry points of libarchive
// that reach the file system, and the file writers' system calls, end the run when called.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion_run.h"
#include "batch/archive_source.h"
#include "batch/batch_errors.h"
#include "fuzz_check.h"
#include "platform/sys_io.h"

// Defined here, these take the place of libarchive's own for the code under test.
extern "C" {
struct archive* archive_write_disk_new(void) { skinslice::fuzz::Fail(__FILE__, __LINE__, "archive_write_disk_new"); }
struct archive* archive_read_disk_new(void) { skinslice::fuzz::Fail(__FILE__, __LINE__, "archive_read_disk_new"); }
int archive_read_extract(struct archive*, struct archive_entry*, int) {
  skinslice::fuzz::Fail(__FILE__, __LINE__, "archive_read_extract");
}
int archive_read_extract2(struct archive*, struct archive_entry*, struct archive*) {
  skinslice::fuzz::Fail(__FILE__, __LINE__, "archive_read_extract2");
}
int archive_read_open_filename(struct archive*, const char*, size_t) {
  skinslice::fuzz::Fail(__FILE__, __LINE__, "archive_read_open_filename");
}
int archive_read_open_fd(struct archive*, int, size_t) {
  skinslice::fuzz::Fail(__FILE__, __LINE__, "archive_read_open_fd");
}
int archive_read_open_FILE(struct archive*, FILE*) {
  skinslice::fuzz::Fail(__FILE__, __LINE__, "archive_read_open_FILE");
}
}

namespace skinslice::fuzz {
namespace {

int NoOpenAt(int, const char*, int, mode_t) { Fail(__FILE__, __LINE__, "a file writer opened a file"); }
ssize_t NoWrite(int, const void*, size_t) { Fail(__FILE__, __LINE__, "a file writer wrote"); }
int NoClose(int) { Fail(__FILE__, __LINE__, "a file writer closed a file"); }
int NoRename(int, const char*, int, const char*, unsigned) { Fail(__FILE__, __LINE__, "a folder was moved"); }
int NoLink(int, const char*, int, const char*, int) { Fail(__FILE__, __LINE__, "a file was linked"); }

// Installed at the first input, after every static object of the libraries is set up.
void InstallFailingHooks() {
  static const bool installed = (sysio::SetHooks({&NoOpenAt, &NoWrite, &NoClose, &NoRename, &NoLink}), true);
  static_cast<void>(installed);
}

constexpr ExpectedError kArchiveErrors[] = {
    {"EArchiveError", "Cannot read *"},
    {"EOutOfMemory", kOutOfMemoryMessage},
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view BaseName(std::string_view name) {
  const size_t last = name.find_last_of("/\\");
  return last == std::string_view::npos ? name : name.substr(last + 1);
}

size_t Depth(std::string_view name) {
  size_t depth = 0;
  for (const char c : name) depth += (c == '/' || c == '\\') ? 1 : 0;
  return depth;
}

// The names of the archive's regular files, listed with libarchive directly; nothing when it
// cannot be listed to its end.
std::optional<std::vector<std::string>> ListRegularFiles(const uint8_t* data, size_t size) {
  std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), &archive_read_free);
  archive_read_support_format_zip(reader.get());
  if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK) return std::nullopt;
  std::vector<std::string> names;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) return names;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return std::nullopt;
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) name = archive_entry_pathname_utf8(entry);
    if (archive_entry_filetype(entry) == AE_IFREG && name != nullptr) names.emplace_back(name);
  }
}

// The entry that must stand for input: the shallowest candidate, then the last in the archive
// (names are in archive order).
std::optional<std::string> ExpectedChoice(const std::vector<std::string>& names, std::string_view input) {
  std::optional<std::string> best;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!EqualIgnoringCase(BaseName(*name), input)) continue;
    if (!best || Depth(*name) < Depth(*best)) best = *name;
  }
  return best;
}

void CheckSource(const batch::ArchiveSource& source, const uint8_t* data, size_t size) {
  const auto names = ListRegularFiles(data, size);
  // The source read the archive to its end; so can anyone.
  FUZZ_CHECK(names.has_value());
  bool any = false;
  for (const std::string_view input : batch::kSkinInputNames) {
    const std::optional<std::string> chosen = source.FindInputFile(std::string(input));
    FUZZ_CHECK(chosen == ExpectedChoice(*names, input));
    if (!chosen) continue;
    any = true;
    FUZZ_CHECK(EqualIgnoringCase(BaseName(*chosen), input));
    std::vector<uint8_t> bytes;
    try {
      bytes = source.ReadInputFile(*chosen);
    } catch (const batch::EArchiveError&) {
      // Only a classic file's entry may fail to read without failing the archive.
      FUZZ_CHECK(std::find(kInputNames.begin(), kInputNames.end(), input) == kInputNames.end());
      continue;
    }
    const uint64_t cap = input.ends_with(".txt") ? batch::kMaxSettingsEntryBytes : batch::kMaxSheetEntryBytes;
    FUZZ_CHECK(bytes.size() <= cap);
  }
  FUZZ_CHECK(source.HoldsAnyInput() == any);
  // A name that stands for no input cannot be read.
  bool refused = false;
  try {
    source.ReadInputFile("fuzz: no such entry");
  } catch (const EFOpenError&) {
    refused = true;
  }
  FUZZ_CHECK(refused);
}

}  // namespace
}  // namespace skinslice::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skinslice;
  fuzz::InstallFailingHooks();
  std::optional<batch::ArchiveSource> source;
  try {
    source.emplace(batch::ArchiveSource::FromMemory(std::span<const uint8_t>(data, size), "fuzz.wsz"));
  } catch (const Exception& error) {
    FUZZ_CHECK(fuzz::IsExpected(error, fuzz::kArchiveErrors));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "unexpected exception: %s\n", error.what());
    fuzz::Fail(__FILE__, __LINE__, "only EArchiveError and EOutOfMemory may escape");
  }
  fuzz::CheckSource(*source, data, size);
  return 0;
}
