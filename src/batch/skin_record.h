// What the batch learns of one skin: the report's record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/conversion.h"
#include "batch/input_digest.h"
#include "batch/skin_texts.h"

namespace skinslice::batch {

// A duplicate is an input with the same bytes (sha256) as an earlier one of the run, which
// alone is converted.
enum class Outcome { kConverted, kFailed, kNotASkin, kDuplicate };

const char* OutcomeText(Outcome outcome);  // "converted", "failed", "not a skin", "duplicate"

struct SkinError {
  std::string class_name;
  std::string message;
  std::string file;  // the input being read or the output being written
};

struct SkinRecord {
  std::string name;
  std::string source;
  std::optional<Digests> digests;  // nothing when the input could not be read
  Outcome outcome = Outcome::kFailed;
  std::string duplicate_of;        // a duplicate's: the name of the first input with its bytes
  bool reused = false;             // converted by an earlier run, whose folder is kept
  std::optional<SkinError> error;
  std::vector<ConversionWarning> warnings;
  size_t files = 0;
  std::vector<std::string> written;  // the plain names of the files written to web/, in order
  std::vector<std::string> classic_written;  // the same for classic/
  bool main_window = false;                  // classic/window-main.png drawn over main.bmp
  std::vector<SkinText> texts;               // in archive or folder order; not in the report
  std::string archive;  // the input archive's file name in the skin's folder (--gallery); "" for none
};

// One line of report.jsonl, without its line end: keys in a fixed order ("md5" and "sha256" of
// the input or null, "duplicate_of" null but for a duplicate, "reused", "classic_files" counts
// the files of classic/, "files" those of web/); bytes that are not
// UTF-8 (names from old archives) are replaced, so the line is always valid JSON.
std::string RecordJson(const SkinRecord& record);

// The file name of the record's input: the last part of its path as given, for pages that may be
// published (the path names the converting machine's folders).
std::string SourceFileName(const std::string& source);

}  // namespace skinslice::batch
