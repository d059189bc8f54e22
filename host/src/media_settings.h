// What the page needs of the web view to record voice memos and speak in a party's voice
// channel: microphone streams, Web Audio to capture and play them, and MediaRecorder.
#pragma once

#include "webkit_compat.h"

namespace lyravine::host {

// Turns on media streams, Web Audio and MediaRecorder in `view`'s settings. Each stream still
// needs the user's permission (see AnswerPermissionRequests).
void EnableMediaCapture(WebKitWebView* view);

}  // namespace lyravine::host
