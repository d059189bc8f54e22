// The window "main": a GTK window from the compiled-in settings holding the menu bar and one
// web view that loads the app page from the asset store and asks the user before the page may
// use the device's location.
#pragma once

#include "app_context.h"
#include "command_channel.h"
#include "host_result.h"
#include "webkit_compat.h"

namespace lyravine::host {

// How the window's web view is made; the defaults are the shipped program's.
struct MainViewOptions {
  // Only test builds let a WebDriver session drive the view.
  bool controlled_by_automation = false;
};

// Creates and shows the window and returns its web view, which the window owns; closing the
// window ends the GTK main loop. `context` and `channel` must outlive the loop. Internal when
// GTK or WebKit cannot create the window or the view.
Result<WebKitWebView*> OpenMainWindow(const AppContext& context, const CommandChannel& channel,
                                      MainViewOptions options = {});

}  // namespace lyravine::host
