// Windows that the page opens itself (window.open): each gets a related web view in its own
// GTK window, so the opener keeps `window.opener`, `postMessage` and `closed` as in a browser.
// The payment flows rely on this to show a checkout page and notice when it closes.
#pragma once

#include "webkit_compat.h"

namespace lyravine::host {

// The size of a page window when the page asks for none.
inline constexpr int kDefaultPageWindowWidth = 600;
inline constexpr int kDefaultPageWindowHeight = 800;

// Lets scripts in `view` open windows without a click and gives every such window, and the
// windows those open in turn, a GTK window of its own.
void EnablePageWindows(WebKitWebView* view);

}  // namespace lyravine::host
