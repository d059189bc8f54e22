// Test builds only: lets a WebDriver session drive the window's own web view, so browser tests
// exercise the real window, scheme, bridge and page windows instead of a stand-in.
#pragma once

#include "app_context.h"
#include "webkit_compat.h"

namespace lyravine::host {

// Allows automation on `view`'s context and answers every session's request for a browsing
// context with `view`, which must have been created controlled by automation. `context` must
// outlive the view.
void AcceptAutomationSessions(WebKitWebView* view, const AppContext& context);

}  // namespace lyravine::host
