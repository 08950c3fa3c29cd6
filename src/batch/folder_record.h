// OUTDIR/<name>/skin.json: what a run wrote into a skin's folder, written last, once the rest of
// the folder is complete. It marks the folder as this program's, and tells a later run whether
// the folder may be kept: the same input bytes (sha256), the same program version and the same
// options that change the output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/skin_record.h"

namespace skinslice::batch {

inline constexpr const char* kFolderRecordName = "skin.json";
inline constexpr const char* kProgramName = "skinslice-batch";

// What a conversion depends on beside its input.
struct ConversionSettings {
  std::string version;  // the program's
  bool classic = true;  // classic/ written (no --no-classic)
  bool texts = true;    // the maker's texts kept (no --no-texts)
  bool archive = false; // the input archive placed in the folder (--gallery, archive inputs only)
  bool operator==(const ConversionSettings&) const = default;
};

// One JSON object on one line, then a line feed. Keys in this order: "program"
// ("skinslice-batch"), "version", "options" ({"classic": bool, "texts": bool, "archive": bool}),
// "file" (the input's file name), "md5", "sha256", "outcome", "error", "warnings", "web" and
// "classic" (the files written there, in order), "main_window", "archive" (the name of the input
// archive placed in the folder, or null), "texts" ([{"file", "text"}, with "cut": true for a text
// cut short], empty with --no-texts).
std::string FolderRecordJson(const SkinRecord& record, const ConversionSettings& settings);

// What a skin.json says, when it is one of ours (an object whose "program" is ours).
struct FolderRecord {
  std::optional<std::string> sha256;
  std::optional<std::string> md5;  // when it reads as one: 32 lower-case hex digits
  ConversionSettings settings;
  // The record it holds (outcome, error, warnings, files written, main window, archive, texts), when every key
  // reads as written; nothing otherwise, which makes the folder one to replace.
  std::optional<SkinRecord> record;
};
std::optional<FolderRecord> ParseFolderRecord(std::string_view text);

}  // namespace skinslice::batch
