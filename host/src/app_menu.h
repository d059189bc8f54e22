// The menu bar of the window "main", with GTK's usual items and accelerators: File (Close
// Window, Quit), Edit (the editing commands of the web view), View (Full Screen), Window
// (Minimize) and Help (About).
#pragma once

#include "app_context.h"
#include "webkit_compat.h"

namespace lyravine::host {

// Builds the menu bar for `window`, whose editing items act on `view`, and adds its
// accelerators to the window. `context` must outlive the window.
GtkWidget* BuildAppMenu(GtkWindow* window, WebKitWebView* view, const AppContext& context);

}  // namespace lyravine::host
