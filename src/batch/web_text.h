// Text from archives made safe to put into the gallery's pages: skin names, paths and error
// messages are whatever bytes an archive held, and must never become markup or script.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace skinslice::batch {

// The text as UTF-8: each byte that does not belong to a well-formed sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// For HTML text and quoted attribute values: & < > " ' as character references, control
// characters other than tab and line feed (and NUL) as U+FFFD, invalid UTF-8 replaced.
std::string HtmlText(std::string_view text);

// JSON that may stand anywhere in a script, also inside an HTML <script> element: < > & and
// U+2028, U+2029 are written as \u escapes, so no "</script" or "<!--" can appear and no line
// ends inside a string literal. Strings must already be valid UTF-8 (anything else is replaced).
std::string ScriptJson(const nlohmann::ordered_json& value);

// One path segment of a relative URL: every byte outside A-Z a-z 0-9 - . _ ~ as %XX, so the URL
// names exactly the bytes of the folder on disk, also when they are not UTF-8. "." and ".." stay
// dot segments whatever their spelling: skin names are never those (SafeName).
std::string UrlSegment(std::string_view name);

}  // namespace skinslice::batch
