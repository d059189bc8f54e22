// How a request of the app's URL scheme is answered from the asset store: the path is
// normalised, tried as a file, a page and a folder, and anything unknown gets the app page.
#pragma once

#include <string>
#include <string_view>

#include "asset_store.h"
#include "host_result.h"

namespace lyravine::host {

// Decodes %XX escapes; an escape that is not two hex digits stays as written, and bytes that
// do not form valid UTF-8 are replaced with U+FFFD rather than refused.
std::string PercentDecode(std::string_view text);

struct AssetLookup {
  const AssetEntry* entry = nullptr;  // never null when the store holds "/index.html"
  bool fallback = false;              // true when the app page stands in for an unknown path
};

// Finds the asset for a request path: one trailing "/" dropped, percent-decoded, empty meaning
// "index.html", one leading "/" dropped, then "/p", "/p.html", "/p/index.html", "/index.html".
AssetLookup LookUpAsset(const AssetStore& store, std::string_view request_path);

// The content type by the key's extension, else by the bytes' signature (PNG, JPEG, PDF),
// else "application/octet-stream".
std::string_view ContentTypeFor(std::string_view key, std::string_view bytes);

struct ServedAsset {
  std::string bytes;
  std::string_view content_type;
  std::string_view key;
  bool fallback = false;
};

// The whole answer to one request. NotFound only when the store has no app page;
// Internal when the entry does not decompress.
Result<ServedAsset> ServeAsset(const AssetStore& store, std::string_view request_path);

}  // namespace lyravine::host
