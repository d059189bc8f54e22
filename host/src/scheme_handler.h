// Serves the asset store to the web view through the private "lyravine" URL scheme.
#pragma once

#include "asset_store.h"
#include "webkit_compat.h"

namespace lyravine::host {

inline constexpr char kAppScheme[] = "lyravine";
inline constexpr char kAppRootUri[] = "lyravine://app/";

// Registers the scheme on `context` and marks it secure, so the page is a secure context
// (microphone, clipboard), and CORS-enabled, so module scripts and requests to the platform
// service on 127.0.0.1 work from its origin. `store` must outlive `context`.
void RegisterAppScheme(WebKitWebContext* context, const AssetStore& store);

}  // namespace lyravine::host
