/*
 * Turns the record of one skin into its report line and supplies the small texts that go with it:
 * the word for an outcome and the bare file name of an input path. The line has the same top-level
 * keys whatever the outcome, with null where a value does not apply.
 */
#include "batch/skin_record.h"

#include <nlohmann/json.hpp>

namespace skinslice::batch {

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kConverted:
      return "converted";
    case Outcome::kFailed:
      return "failed";
    case Outcome::kNotASkin:
      return "not a skin";
    case Outcome::kDuplicate:
      return "duplicate";
  }
  // Reached only by a value outside the enumerators, so that a string is returned even then.
  return "failed";
}

std::string RecordJson(const SkinRecord& record) {
  nlohmann::ordered_json line;
  line["name"] = record.name;
  line["source"] = record.source;
  line["md5"] = record.digests ? nlohmann::ordered_json(record.digests->md5) : nlohmann::ordered_json(nullptr);
  line["sha256"] = record.digests ? nlohmann::ordered_json(record.digests->sha256) : nlohmann::ordered_json(nullptr);
  line["outcome"] = OutcomeText(record.outcome);
  // The outcome decides, not whether the name is empty.
  line["duplicate_of"] = record.outcome == Outcome::kDuplicate ? nlohmann::ordered_json(record.duplicate_of)
                                                                : nlohmann::ordered_json(nullptr);
  line["reused"] = record.reused;
  if (record.error) {
    line["error"] = {{"class", record.error->class_name}, {"message", record.error->message}, {"file", record.error->file}};
  } else {
    line["error"] = nullptr;
  }
  // Set before the loop so that a record without warnings gets [] instead of lacking the key.
  line["warnings"] = nlohmann::ordered_json::array();
  for (const ConversionWarning& warning : record.warnings) {
    line["warnings"].push_back({{"code", warning.code}, {"file", warning.file}, {"message", warning.message}});
  }
  line["files"] = record.files;
  line["classic_files"] = record.classic_written.size();
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Trailing slashes are dropped first: "skins/Blue//" becomes "skins/Blue", then "Blue". A path of
// slashes alone shrinks to "/" and is returned as that, and an empty one stays empty.
std::string SourceFileName(const std::string& source) {
  std::string_view path(source);
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

}  // namespace skinslice::batch
