// The window "main": a GTK window from the compiled-in settings holding the menu bar and one
// web view that loads the app page from the asset store.
#pragma once

#include "app_context.h"
#include "command_channel.h"
#include "core/status.h"

namespace lyravine::host {

// Creates and shows the window; closing it ends the GTK main loop. `context` and `channel`
// must outlive the loop. Internal when GTK or WebKit cannot create the window or the view.
Status OpenMainWindow(const AppContext& context, const CommandChannel& channel);

}  // namespace lyravine::host
