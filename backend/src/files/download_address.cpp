/*
 * Builds download addresses by joining the base, the objects route and the object path
 * percent-encoded into one segment, then a token or a grant as the query.
 */
#include "files/download_address.h"

#include <cctype>

namespace lyravine::files {
namespace {

// Escapes "/" too, so that an object path is one segment of the address.
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte is cast to unsigned char first, as isalnum requires for bytes above 127.
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      // High nibble then low, so a space becomes "%20".
      out += {'%', kHex[byte >> 4], kHex[byte & 0xf]};
    }
  }
  return out;
}

}  // namespace

std::string DownloadAddress(std::string_view base, const ObjectInfo& info) {
  return std::string(base) + std::string(kObjectsRoute) + PercentEncode(info.path) +
         "?token=" + info.token;
}

std::string GrantedAddress(std::string_view base, std::string_view path, std::string_view grant) {
  return std::string(base) + std::string(kObjectsRoute) + PercentEncode(path) +
         "?grant=" + std::string(grant);
}

}  // namespace lyravine::files
