/*
 * Turns text of unknown content into forms fit for HTML, scripts and URLs. HtmlText repairs the
 * encoding through ValidUtf8 before it escapes, ScriptJson leaves that repair to the JSON library,
 * and UrlSegment works on the raw bytes without any repair.
 */
#include "batch/web_text.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace skinslice::batch {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      out += kReplacement;
      // Only one byte is given up, so a good character right after a stray lead byte survives: C3
      // 41 becomes U+FFFD and "A".
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string HtmlText(std::string_view text) {
  const std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size() + valid.size() / 8);
  // Going byte by byte is enough, because bytes of multi-byte UTF-8 characters are all 0x80 or
  // above and never equal a character escaped here.
  for (const char c : valid) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
      case '\n':
        out += c;
        break;
      default:
        // Without the cast, a signed char would make bytes from 0x80 up negative and replace them
        // too. A carriage return also ends up as U+FFFD.
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
          out += kReplacement;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string ScriptJson(const nlohmann::ordered_json& value) {
  // In JSON text these bytes can only stand inside strings, where a \u escape means the same.
  const std::string json = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string out;
  out.reserve(json.size() + 16);
  for (size_t at = 0; at < json.size(); ++at) {
    const char c = json[at];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (json.compare(at, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      // Together with the loop's own step this passes the three bytes of U+2028.
      at += 2;
    } else if (json.compare(at, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      at += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string UrlSegment(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // Unsigned, so that the shift below yields an index from 0 to 15: 0xE9 becomes %E9. A percent
    // sign in the name is itself escaped, as %25.
    const auto byte = static_cast<uint8_t>(c);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace skinslice::batch
