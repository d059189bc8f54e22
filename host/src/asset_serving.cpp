/*
 * Answers a request path from the compiled-in asset store. LookUpAsset drops one trailing and one
 * leading slash, percent-decodes the path, tries it as a file, a page and a folder, and otherwise
 * falls back to "/index.html". ServeAsset then decompresses the chosen entry and types it with
 * ContentTypeFor, which checks the extension first and the byte signature second. PercentDecode
 * turns every decoded path into valid UTF-8 before any key is compared.
 */
#include "asset_serving.h"

#include <glib.h>

#include <array>
#include <optional>
#include <utility>

namespace lyravine::host {
namespace {

std::optional<int> HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The size check keeps substr's start in range; a suffix longer than the text gives false.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// substr clamps to the text's length, so a prefix longer than the text compares unequal instead of
// failing.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Text formats carry no signature to recognise, so they are told by their extension.
constexpr std::array kTypesByExtension = {
    ExtensionType{".html", "text/html"},
    ExtensionType{".js", "text/javascript"},
    ExtensionType{".mjs", "text/javascript"},
    ExtensionType{".css", "text/css"},
    ExtensionType{".json", "application/json"},
    ExtensionType{".map", "application/json"},
    ExtensionType{".ico", "image/vnd.microsoft.icon"},
    ExtensionType{".svg", "image/svg+xml"},
    ExtensionType{".txt", "text/plain"},
};

struct Signature {
  std::string_view magic;
  std::string_view type;
};

constexpr std::array kTypesBySignature = {
    Signature{"\x89PNG\r\n\x1a\n", "image/png"},
    Signature{"\xFF\xD8\xFF", "image/jpeg"},
    Signature{"%PDF-", "application/pdf"},
};

// Each byte that does not start a valid UTF-8 sequence becomes U+FFFD; ASCII, including a
// decoded NUL, passes through unchanged.
std::string ReplaceInvalidUtf8(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    // ASCII bytes are copied one at a time; only a lead byte of 0x80 or above goes through GLib's
    // validator.
    if (lead < 0x80) {
      out.push_back(bytes[pos++]);
      continue;
    }
    gunichar c =
        g_utf8_get_char_validated(bytes.data() + pos, static_cast<gssize>(bytes.size() - pos));
    // GLib returns -1 for an invalid sequence and -2 for one cut short by the end of the input. In
    // either case only the lead byte is replaced and scanning resumes at the next byte, so
    // "%C3%28" decodes to U+FFFD followed by "(".
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out.append(kReplacement);
      ++pos;
      continue;
    }
    // g_utf8_skip gives the sequence length from the lead byte, and the validator has just
    // confirmed that this many bytes form one complete character.
    const std::size_t length = static_cast<unsigned char>(g_utf8_skip[lead]);
    out.append(bytes.substr(pos, length));
    pos += length;
  }
  return out;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string raw;
  raw.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more characters. A lone "%", a "%4" at the end, and "%G1" all fall
    // through and are copied as written.
    if (text[i] == '%' && i + 2 < text.size()) {
      auto high = HexValue(text[i + 1]);
      auto low = HexValue(text[i + 2]);
      if (high && low) {
        // This is a single pass: "%2541" yields "%41", which is not decoded again.
        raw.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    raw.push_back(text[i]);
  }
  // Validation runs on the whole decoded buffer, so escapes that together form one multi-byte
  // character, such as "%C3%BC", survive intact.
  return ReplaceInvalidUtf8(raw);
}

AssetLookup LookUpAsset(const AssetStore& store, std::string_view request_path) {
  // The slash is dropped before decoding, so an encoded "%2F" at the end is kept. Only one slash
  // is removed: "/a.js//" becomes "/a.js/" and misses.
  if (EndsWith(request_path, "/")) request_path.remove_suffix(1);
  std::string path = PercentDecode(request_path);
  if (path.empty()) {
    path = "index.html";
  } else if (StartsWith(path, "/")) {
    path.erase(0, 1);
  }
  for (const std::string& candidate :
       {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
    if (const AssetEntry* entry = store.Find(candidate)) return {entry, false};
  }
  // Every unmatched path gets the app page with fallback set; entry is null only when the store
  // lacks "/index.html".
  return {store.Find("/index.html"), true};
}

std::string_view ContentTypeFor(std::string_view key, std::string_view bytes) {
  for (const auto& [extension, type] : kTypesByExtension) {
    // The extension wins over the content, so a ".html" key is text/html whatever its bytes.
    if (EndsWith(key, extension)) return type;
  }
  for (const auto& [magic, type] : kTypesBySignature) {
    if (StartsWith(bytes, magic)) return type;
  }
  return "application/octet-stream";
}

Result<ServedAsset> ServeAsset(const AssetStore& store, std::string_view request_path) {
  AssetLookup lookup = LookUpAsset(store, request_path);
  if (lookup.entry == nullptr) return NotFound("the asset store has no /index.html");
  Result<std::string> bytes = Decompress(*lookup.entry);
  if (!bytes.ok()) return bytes.status();
  // The type comes from the entry's key rather than the request, so a fallback answer is typed
  // text/html through "/index.html".
  std::string_view type = ContentTypeFor(lookup.entry->path, *bytes);
  // key and content_type view the store's entries and the constant tables, while bytes is owned by
  // the result.
  return ServedAsset{std::move(bytes).value(), type, lookup.entry->path, lookup.fallback};
}

}  // namespace lyravine::host
