/*
 * Switches on the three web view settings the page's recording and voice features need;
 * permissions are answered elsewhere.
 */
#include "media_settings.h"

namespace lyravine::host {

void EnableMediaCapture(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  compat::EnableFeature(settings, "MediaRecorder");
}

}  // namespace lyravine::host
