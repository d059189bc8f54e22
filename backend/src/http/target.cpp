/*
 * Parses pieces of a request target. TargetPath cuts off the query string, and PercentDecode turns
 * "%XX" escapes into raw bytes. DecodeResourcePath splits on "/" before decoding each segment and
 * validating it as an id, so a decoded "%2F" never acts as a separator. QueryParameter scans the
 * query for the first pair with a given name and decodes its value.
 */
#include "http/target.h"

#include <algorithm>

namespace lyravine::http {
namespace {

// Accepts hex digits in either case and returns -1 for anything else; PercentDecode treats -1 as a
// malformed escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view TargetPath(std::string_view target) { return target.substr(0, target.find('?')); }

Result<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text. For "%4", i is 0 and the size is 2, so i + 2 < 2
    // fails, high is -1, and the escape is refused.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return InvalidArgument("path has a malformed percent escape");
    // Produces any byte from 0 to 255 ("%25" gives '%'); nothing here checks that the result is
    // valid text.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

Result<ResourcePath> DecodeResourcePath(std::string_view encoded) {
  // Empty segments, as in "users/" or "users//u1", are not caught here; they reach ValidateId as
  // empty ids.
  if (encoded.empty()) return InvalidArgument("path is empty");
  ResourcePath path;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = encoded.find('/', start);
    const std::string_view segment = encoded.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    LV_ASSIGN_OR_RETURN(std::string id, PercentDecode(segment));
    if (Status status = ValidateId(id); !status.ok()) return status;
    path = path.Child(std::move(id));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return path;
}

Result<std::optional<std::string>> QueryParameter(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  // A target without "?" has no parameters at all, which is not an error.
  if (question == std::string_view::npos) return std::optional<std::string>();
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, amp);
    // Skips the pair and its "&". On the last pair amp equals the size, so min keeps the removal
    // inside the view.
    query.remove_prefix(std::min(amp + 1, query.size()));
    const std::size_t equals = std::min(pair.find('='), pair.size());
    // A pair without "=" counts its whole text as the name and has an empty value. When a name
    // repeats, only the first match is returned.
    if (pair.substr(0, equals) != name) continue;
    std::string value(pair.substr(std::min(equals + 1, pair.size())));
    // '+' becomes a space before percent-decoding, so "%2B" still yields a literal '+'.
    std::replace(value.begin(), value.end(), '+', ' ');
    LV_ASSIGN_OR_RETURN(std::string decoded, PercentDecode(value));
    return std::optional<std::string>(std::move(decoded));
  }
  return std::optional<std::string>();
}

}  // namespace lyravine::http
