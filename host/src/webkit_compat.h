// The one place for WebKitGTK and GTK version differences. The host needs the script message
// handlers with replies, which WebKitGTK 4.1 has from 2.40 on.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the host needs WebKitGTK 2.40 or newer (webkit2gtk-4.1)"
#endif

namespace lyravine::host::compat {

// A web view on its own context and content manager; construction through properties works
// across the 4.1 releases, where the convenience constructors are being retired. Whether an
// automation session may drive the view can only be set here, at construction.
inline WebKitWebView* NewWebView(WebKitWebContext* context, WebKitUserContentManager* content,
                                 WebKitWebsitePolicies* policies,
                                 bool controlled_by_automation = false) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "user-content-manager", content, "website-policies", policies,
                                      "is-controlled-by-automation",
                                      static_cast<gboolean>(controlled_by_automation), nullptr));
}

// Turns on the feature with `identifier` (WebKit's name, e.g. "MediaRecorder") where this WebKit
// lists it; releases before 2.42 have no such list and keep their defaults.
inline void EnableFeature(WebKitSettings* settings, std::string_view identifier) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
  }
  webkit_feature_list_unref(features);
#else
  static_cast<void>(settings);
  static_cast<void>(identifier);
#endif
}

}  // namespace lyravine::host::compat
