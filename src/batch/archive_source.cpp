#include "batch/archive_source.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "batch/batch_errors.h"
#include "batch/entry_rule.h"
#include "platform/exceptions.h"
#include "platform/system_errors.h"

namespace skinslice::batch {
namespace {

using ArchiveHandle = std::unique_ptr<archive, int (*)(archive*)>;

constexpr size_t kReadBlock = 64 * 1024;

ArchiveHandle NewReader() {
  ArchiveHandle handle(archive_read_new(), &archive_read_free);
  if (!handle) Raise<EOutOfMemory>(kOutOfMemoryMessage);
  // Zip only, recognised by its content whatever the file is called.
  archive_read_support_format_zip(handle.get());
  return handle;
}

std::string ArchiveText(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "unknown error";
}

[[noreturn]] void RaiseArchive(archive* a, const std::string& display_name) {
  Raise<EArchiveError>("Cannot read archive \"" + display_name + "\". " + ArchiveText(a));
}

[[noreturn]] void RaiseEntry(const std::string& entry, const std::string& display_name, const std::string& why) {
  Raise<EArchiveError>("Cannot read \"" + entry + "\" in archive \"" + display_name + "\". " + why);
}

// The entry's name as stored; libarchive gives no name for some damaged entries.
std::optional<std::string> EntryName(archive_entry* entry) {
  if (const char* name = archive_entry_pathname(entry)) return std::string(name);
  if (const char* name = archive_entry_pathname_utf8(entry)) return std::string(name);
  return std::nullopt;
}

// Next header; false at the end. A warning (a name in an unexpected character set, say) still
// gives a usable entry; anything worse ends the archive.
bool NextHeader(archive* a, archive_entry** entry, const std::string& display_name) {
  const int status = archive_read_next_header(a, entry);
  if (status == ARCHIVE_EOF) return false;
  if (status == ARCHIVE_OK || status == ARCHIVE_WARN) return true;
  RaiseArchive(a, display_name);
}

// The names of every entry, regular files only (directories, links and the rest count as no
// name); data is skipped, never inflated.
std::vector<std::string> ListEntryNames(archive* a, const std::string& display_name) {
  std::vector<std::string> names;
  archive_entry* entry = nullptr;
  while (NextHeader(a, &entry, display_name)) {
    const auto name = EntryName(entry);
    names.push_back(archive_entry_filetype(entry) == AE_IFREG && name ? *name : std::string());
  }
  return names;
}

// Inflates the current entry, never past limit bytes, whatever the headers claim.
std::vector<uint8_t> ReadEntryData(archive* a, archive_entry* entry, const std::string& entry_name,
                                   uint64_t limit, const std::string& display_name) {
  if (archive_entry_is_encrypted(entry)) RaiseEntry(entry_name, display_name, "The entry is encrypted");
  std::vector<uint8_t> bytes;
  // The size the headers claim is only a hint (a lie costs at most the usual growth), but an
  // honest one spares the copies of a doubling buffer.
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(archive_entry_size(entry)), limit)));
  }
  uint8_t block[kReadBlock];
  for (;;) {
    const la_ssize_t got = archive_read_data(a, block, sizeof block);
    if (got == 0) break;
    if (got < 0) RaiseEntry(entry_name, display_name, ArchiveText(a));
    if (bytes.size() + static_cast<uint64_t>(got) > limit) {
      RaiseEntry(entry_name, display_name,
                 "It is bigger than any input can be (more than " + std::to_string(limit) + " bytes)");
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  return bytes;
}

uint64_t LimitFor(std::string_view input_name) {
  return input_name.ends_with(".txt") ? kMaxSettingsEntryBytes : kMaxSheetEntryBytes;
}

}  // namespace

ArchiveSource ArchiveSource::FromFile(const std::string& path, bool classic) {
  return Read(
      [&path] {
        ArchiveHandle handle = NewReader();
        if (archive_read_open_filename(handle.get(), path.c_str(), kReadBlock) != ARCHIVE_OK) {
          RaiseArchive(handle.get(), path);
        }
        return handle;
      },
      path, classic);
}

ArchiveSource ArchiveSource::FromMemory(std::span<const uint8_t> bytes, const std::string& display_name, bool classic) {
  return Read(
      [&] {
        ArchiveHandle handle = NewReader();
        if (archive_read_open_memory(handle.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
          RaiseArchive(handle.get(), display_name);
        }
        return handle;
      },
      display_name, classic);
}

ArchiveSource ArchiveSource::Read(const OpenArchive& open, const std::string& display_name, bool classic) {
  // First the names only, to choose; then only the chosen entries are inflated.
  std::vector<std::string> names;
  {
    const ArchiveHandle listing = open();
    names = ListEntryNames(listing.get(), display_name);
  }
  auto choice = ChooseInputEntries(names);

  ArchiveSource source;
  if (!classic) {
    for (size_t k = kInputNames.size(); k < kSkinInputNames.size(); ++k) {
      if (choice[k]) source.holds_unread_input_ = true;
      choice[k].reset();
    }
  }
  std::optional<size_t> last;
  for (const auto& index : choice) {
    if (index && (!last || *index > *last)) last = index;
  }
  if (!last) return source;

  ArchiveHandle reading = open();
  archive_entry* entry = nullptr;
  const auto next_header = [&] {
    if (!NextHeader(reading.get(), &entry, display_name)) {
      Raise<EArchiveError>("Cannot read archive \"" + display_name + "\". It changed while it was read");
    }
  };
  for (size_t index = 0; index <= *last; ++index) {
    next_header();
    for (size_t k = 0; k < kSkinInputNames.size(); ++k) {
      if (choice[k] != index) continue;
      const std::string& entry_name = names[index];
      if (EntryName(entry) != entry_name) {
        Raise<EArchiveError>("Cannot read archive \"" + display_name + "\". It changed while it was read");
      }
      const uint64_t limit = LimitFor(kSkinInputNames[k]);
      if (k < kInputNames.size()) {
        source.chosen_[k] = Chosen{entry_name, ReadEntryData(reading.get(), entry, entry_name, limit, display_name), {}};
      } else {
        // A classic file that cannot be read must not fail the skin: its error waits for the
        // conversion, which leaves the file out with a warning. The rest is read in a new pass,
        // since a failed one may be spent.
        try {
          source.chosen_[k] = Chosen{entry_name, ReadEntryData(reading.get(), entry, entry_name, limit, display_name), {}};
        } catch (const EArchiveError& error) {
          source.chosen_[k] = Chosen{entry_name, {}, error.Message()};
          reading = open();
          for (size_t skipped = 0; skipped <= index; ++skipped) next_header();
        }
      }
      // An entry stands for one input name only: its base name is that name.
      break;
    }
  }
  return source;
}

bool ArchiveSource::HoldsAnyInput() const {
  if (holds_unread_input_) return true;
  for (const auto& chosen : chosen_) {
    if (chosen) return true;
  }
  return false;
}

std::optional<std::string> ArchiveSource::FindInputFile(const std::string& name) const {
  for (size_t k = 0; k < kSkinInputNames.size(); ++k) {
    if (kSkinInputNames[k] == name && chosen_[k]) return chosen_[k]->entry_name;
  }
  return std::nullopt;
}

std::vector<uint8_t> ArchiveSource::ReadInputFile(const std::string& real_name) const {
  for (const auto& chosen : chosen_) {
    if (!chosen || chosen->entry_name != real_name) continue;
    if (chosen->error) Raise<EArchiveError>(*chosen->error);
    return chosen->bytes;
  }
  RaiseOpenError(real_name, ENOENT);
}

}  // namespace skinslice::batch
