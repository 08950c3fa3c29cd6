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
  }
  return "failed";
}

std::string RecordJson(const SkinRecord& record) {
  nlohmann::ordered_json line;
  line["name"] = record.name;
  line["source"] = record.source;
  line["outcome"] = OutcomeText(record.outcome);
  if (record.error) {
    line["error"] = {{"class", record.error->class_name}, {"message", record.error->message}, {"file", record.error->file}};
  } else {
    line["error"] = nullptr;
  }
  line["warnings"] = nlohmann::ordered_json::array();
  for (const ConversionWarning& warning : record.warnings) {
    line["warnings"].push_back({{"code", warning.code}, {"file", warning.file}, {"message", warning.message}});
  }
  line["files"] = record.files;
  line["classic_files"] = record.classic_written.size();
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace skinslice::batch
