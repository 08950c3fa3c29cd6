// What the batch learns of one skin: the report's record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/conversion.h"

namespace skinslice::batch {

enum class Outcome { kConverted, kFailed, kNotASkin };

const char* OutcomeText(Outcome outcome);  // "converted", "failed", "not a skin"

struct SkinError {
  std::string class_name;
  std::string message;
  std::string file;  // the input being read or the output being written
};

struct SkinRecord {
  std::string name;
  std::string source;
  Outcome outcome = Outcome::kFailed;
  std::optional<SkinError> error;
  std::vector<ConversionWarning> warnings;
  size_t files = 0;
  std::vector<std::string> written;  // the plain names of the files written to web/, in order
  std::vector<std::string> classic_written;  // the same for classic/
  bool main_window = false;                  // classic/window-main.png drawn over main.bmp
};

// One line of report.jsonl, without its line end: keys in a fixed order ("classic_files" counts
// the files of classic/, "files" those of web/); bytes that are not
// UTF-8 (names from old archives) are replaced, so the line is always valid JSON.
std::string RecordJson(const SkinRecord& record);

}  // namespace skinslice::batch
