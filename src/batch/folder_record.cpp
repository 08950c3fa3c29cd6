/*
 * Turns a skin's record and conversion settings into the one-line JSON kept in its folder, and
 * reads such a line back. The writer and the reader must agree on keys and types: the reader takes
 * a missing or mistyped key as a record that cannot be used, so a change to one side needs the
 * same change to the other. Parsing goes in stages, first the program's mark, then the digests,
 * the settings and the full record, and a failure at a later stage still returns what the earlier
 * ones found.
 */
#include "batch/folder_record.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace skinslice::batch {
namespace {

using Json = nlohmann::ordered_json;

// An absent value is written as null, so the key is there in every line.
Json NullOr(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json Names(const std::vector<std::string>& names) {
  Json list = Json::array();
  for (const std::string& name : names) list.push_back(name);
  return list;
}

// Names read before a bad element stay in the vector; the caller drops the whole record on false,
// so they are not seen.
bool ReadNames(const Json& list, std::vector<std::string>& names) {
  if (!list.is_array()) return false;
  for (const Json& name : list) {
    if (!name.is_string()) return false;
    names.push_back(name.get<std::string>());
  }
  return true;
}

// The pointer refers into the object and is good only while that object lives unchanged. Null
// means the key is absent, which is different from a key whose value is JSON null.
const Json* Member(const Json& object, const char* key) {
  const auto at = object.find(key);
  return at == object.end() ? nullptr : &*at;
}

bool IsString(const Json* value) { return value != nullptr && value->is_string(); }

// Upper-case digits are refused as well as a wrong length, so an accepted value can be compared as
// plain text.
bool IsMd5(const Json* value) {
  if (!IsString(value)) return false;
  const std::string& text = value->get_ref<const std::string&>();
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); });
}

// All or nothing: one bad key gives up the whole record. The source and the digests are not filled
// in here; the record comes back without them.
std::optional<SkinRecord> ReadRecord(const Json& json) {
  SkinRecord record;
  const Json* outcome = Member(json, "outcome");
  if (!IsString(outcome)) return std::nullopt;
  if (*outcome == "converted") {
    record.outcome = Outcome::kConverted;
  } else if (*outcome == "failed") {
    record.outcome = Outcome::kFailed;
  } else {
    return std::nullopt;
  }
  // The key must be present even for a skin without an error, where it holds null. Any other value
  // that is not an object with the three strings is refused.
  const Json* error = Member(json, "error");
  if (error == nullptr) return std::nullopt;
  if (error->is_object()) {
    const Json* class_name = Member(*error, "class");
    const Json* message = Member(*error, "message");
    const Json* file = Member(*error, "file");
    if (!IsString(class_name) || !IsString(message) || !IsString(file)) return std::nullopt;
    record.error = SkinError{class_name->get<std::string>(), message->get<std::string>(), file->get<std::string>()};
  } else if (!error->is_null()) {
    return std::nullopt;
  }
  const Json* warnings = Member(json, "warnings");
  if (warnings == nullptr || !warnings->is_array()) return std::nullopt;
  for (const Json& warning : *warnings) {
    if (!warning.is_object()) return std::nullopt;
    const Json* code = Member(warning, "code");
    const Json* file = Member(warning, "file");
    const Json* message = Member(warning, "message");
    if (!IsString(code) || !IsString(file) || !IsString(message)) return std::nullopt;
    record.warnings.push_back(
        ConversionWarning{code->get<std::string>(), file->get<std::string>(), message->get<std::string>()});
  }
  const Json* web = Member(json, "web");
  const Json* classic = Member(json, "classic");
  const Json* main_window = Member(json, "main_window");
  if (web == nullptr || classic == nullptr || main_window == nullptr || !main_window->is_boolean()) return std::nullopt;
  if (!ReadNames(*web, record.written) || !ReadNames(*classic, record.classic_written)) return std::nullopt;
  // The count is not stored in the JSON; it is derived from the list, so three names under "web"
  // give 3.
  record.files = record.written.size();
  record.main_window = main_window->get<bool>();
  const Json* archive = Member(json, "archive");
  if (archive == nullptr || !(archive->is_null() || archive->is_string())) return std::nullopt;
  if (archive->is_string()) record.archive = archive->get<std::string>();
  const Json* texts = Member(json, "texts");
  if (texts == nullptr || !texts->is_array()) return std::nullopt;
  for (const Json& text : *texts) {
    if (!text.is_object()) return std::nullopt;
    const Json* file = Member(text, "file");
    const Json* body = Member(text, "text");
    const Json* cut = Member(text, "cut");
    // "cut" is the one optional key, since the writer puts it in only when true: absent reads as
    // false, but a value that is not a boolean is refused.
    if (!IsString(file) || !IsString(body) || (cut != nullptr && !cut->is_boolean())) return std::nullopt;
    record.texts.push_back(SkinText{file->get<std::string>(), body->get<std::string>(), cut != nullptr && cut->get<bool>()});
  }
  return record;
}

}  // namespace

std::string FolderRecordJson(const SkinRecord& record, const ConversionSettings& settings) {
  Json json = Json::object();
  json["program"] = kProgramName;
  json["version"] = settings.version;
  json["options"] = Json{{"classic", settings.classic}, {"texts", settings.texts}, {"archive", settings.archive}};
  json["file"] = SourceFileName(record.source);
  json["md5"] = NullOr(record.digests ? std::optional(record.digests->md5) : std::nullopt);
  json["sha256"] = NullOr(record.digests ? std::optional(record.digests->sha256) : std::nullopt);
  json["outcome"] = OutcomeText(record.outcome);
  if (record.error) {
    json["error"] = {{"class", record.error->class_name}, {"message", record.error->message}, {"file", record.error->file}};
  } else {
    json["error"] = nullptr;
  }
  // Set before the loop so that a skin without warnings still gets an empty array, which the
  // reader requires.
  json["warnings"] = Json::array();
  for (const ConversionWarning& warning : record.warnings) {
    json["warnings"].push_back({{"code", warning.code}, {"file", warning.file}, {"message", warning.message}});
  }
  json["web"] = Names(record.written);
  json["classic"] = Names(record.classic_written);
  json["main_window"] = record.main_window;
  json["archive"] = record.archive.empty() ? Json(nullptr) : Json(record.archive);
  json["texts"] = Json::array();
  for (const SkinText& text : record.texts) {
    Json item{{"file", text.file}, {"text", text.text}};
    if (text.cut) item["cut"] = true;
    json["texts"].push_back(std::move(item));
  }
  // The indent of -1 keeps the object on one line, and line feeds inside strings are escaped.
  // Names and texts from a skin may not be valid UTF-8: the replace handler puts U+FFFD for bad
  // bytes, where the default handler would throw.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<FolderRecord> ParseFolderRecord(std::string_view text) {
  // With exceptions off, text that does not parse gives a discarded value, which is not an object
  // and so ends at the next check.
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const Json* program = Member(json, "program");
  if (!IsString(program) || *program != kProgramName) return std::nullopt;
  FolderRecord folder;
  const Json* sha256 = Member(json, "sha256");
  // A missing or null digest does not reject the folder: the mark alone makes it ours, and the
  // field stays empty.
  if (IsString(sha256)) folder.sha256 = sha256->get<std::string>();
  const Json* md5 = Member(json, "md5");
  if (IsMd5(md5)) folder.md5 = md5->get<std::string>();
  const Json* version = Member(json, "version");
  const Json* options = Member(json, "options");
  // Gives null alike for absent options, an absent key and a value that is not a boolean, so one
  // null check per option covers every case.
  const auto option = [&](const char* key) -> const Json* {
    const Json* value = options != nullptr && options->is_object() ? Member(*options, key) : nullptr;
    return value != nullptr && value->is_boolean() ? value : nullptr;
  };
  const Json* classic = option("classic");
  const Json* texts = option("texts");
  const Json* archive = option("archive");
  // A folder of a version without one of the options is converted again.
  if (!IsString(version) || classic == nullptr || texts == nullptr || archive == nullptr) return folder;
  folder.settings = ConversionSettings{version->get<std::string>(), classic->get<bool>(), texts->get<bool>(), archive->get<bool>()};
  // May be empty while the settings are filled in, so a caller must check the record itself before
  // using it.
  folder.record = ReadRecord(json);
  return folder;
}

}  // namespace skinslice::batch
