#include "batch/archive_source.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "batch/batch_errors.h"
#include "batch/entry_rule.h"
#include "batch/skin_text_files.h"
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

// The first limit bytes of the current entry, and whether it holds more: a text is shown from its
// start, however long the file.
std::vector<uint8_t> ReadEntryStart(archive* a, archive_entry* entry, const std::string& entry_name, size_t limit,
                                    const std::string& display_name, bool& longer) {
  if (archive_entry_is_encrypted(entry)) RaiseEntry(entry_name, display_name, "The entry is encrypted");
  std::vector<uint8_t> bytes;
  uint8_t block[kReadBlock];
  longer = false;
  for (;;) {
    const la_ssize_t got = archive_read_data(a, block, sizeof block);
    if (got == 0) break;
    if (got < 0) RaiseEntry(entry_name, display_name, ArchiveText(a));
    const size_t room = limit - bytes.size();
    bytes.insert(bytes.end(), block, block + std::min(room, static_cast<size_t>(got)));
    if (static_cast<size_t>(got) > room) {
      longer = true;  // the rest is skipped with the next header
      break;
    }
  }
  return bytes;
}

// The folder part of an entry name, up to and with its last separator; "" at the top.
std::string_view EntryFolder(std::string_view entry_name) {
  return entry_name.substr(0, entry_name.size() - EntryBaseName(entry_name).size());
}

// For each entry, whether it is a text of the skin: a text name in a folder that holds one of the
// chosen entries, where the skin's own files lie.
template <class Choice>
std::vector<bool> ChooseTextEntries(const std::vector<std::string>& names, const Choice& choice) {
  std::vector<bool> texts(names.size(), false);
  std::vector<std::string_view> folders;
  for (const auto& index : choice) {
    if (index) folders.push_back(EntryFolder(names[*index]));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty() || !IsSkinTextName(EntryBaseName(names[i]))) continue;
    texts[i] = std::find(folders.begin(), folders.end(), EntryFolder(names[i])) != folders.end();
  }
  return texts;
}

uint64_t LimitFor(std::string_view input_name) {
  return input_name.ends_with(".txt") ? kMaxSettingsEntryBytes : kMaxSheetEntryBytes;
}

}  // namespace

ArchiveSource ArchiveSource::FromFile(const std::string& path, bool classic, bool texts) {
  return Read(
      [&path] {
        ArchiveHandle handle = NewReader();
        if (archive_read_open_filename(handle.get(), path.c_str(), kReadBlock) != ARCHIVE_OK) {
          RaiseArchive(handle.get(), path);
        }
        return handle;
      },
      path, classic, texts);
}

ArchiveSource ArchiveSource::FromMemory(std::span<const uint8_t> bytes, const std::string& display_name, bool classic,
                                        bool texts) {
  return Read(
      [&] {
        ArchiveHandle handle = NewReader();
        if (archive_read_open_memory(handle.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
          RaiseArchive(handle.get(), display_name);
        }
        return handle;
      },
      display_name, classic, texts);
}

ArchiveSource ArchiveSource::Read(const OpenArchive& open, const std::string& display_name, bool classic, bool texts) {
  // First the names only, to choose; then only the chosen entries are inflated.
  std::vector<std::string> names;
  {
    const ArchiveHandle listing = open();
    names = ListEntryNames(listing.get(), display_name);
  }
  auto choice = ChooseInputEntries(names);
  const std::vector<bool> text_entries = texts ? ChooseTextEntries(names, choice) : std::vector<bool>(names.size(), false);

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
  // The one pass goes on to the last text, if that lies after the last chosen entry.
  for (size_t index = names.size(); index > *last + 1; --index) {
    if (text_entries[index - 1]) {
      last = index - 1;
      break;
    }
  }
  SkinTextList text_list;

  ArchiveHandle reading = open();
  archive_entry* entry = nullptr;
  const auto next_header = [&] {
    if (!NextHeader(reading.get(), &entry, display_name)) {
      Raise<EArchiveError>("Cannot read archive \"" + display_name + "\". It changed while it was read");
    }
  };
  for (size_t index = 0; index <= *last; ++index) {
    next_header();
    if (text_entries[index] && text_list.WantsMore()) {
      const std::string& entry_name = names[index];
      if (EntryName(entry) != entry_name) {
        Raise<EArchiveError>("Cannot read archive \"" + display_name + "\". It changed while it was read");
      }
      // A text that cannot be read is only left out; the rest is read in a new pass.
      try {
        bool longer = false;
        const std::vector<uint8_t> bytes =
            ReadEntryStart(reading.get(), entry, entry_name, kMaxTextFileBytes, display_name, longer);
        text_list.Add(entry_name, bytes, longer);
      } catch (const EArchiveError&) {
        reading = open();
        for (size_t skipped = 0; skipped <= index; ++skipped) next_header();
      }
      continue;
    }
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
  source.texts_ = text_list.Take();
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
