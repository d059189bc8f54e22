// The desktop host: builds the compiled-in context on its own thread, opens the window "main"
// and runs the GTK main loop until the window closes. It reads no arguments, environment or
// files of its own. Built with LYRAVINE_AUTOMATION (tests only), it also accepts WebDriver
// sessions that drive its web view.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app_context.h"
#include "command_bridge.h"
#include "host_limits.h"
#include "main_window.h"
#include "webkit_compat.h"
#ifdef LYRAVINE_AUTOMATION
#include "automation_session.h"
#endif

namespace {

using lyravine::host::AppContext;
using lyravine::host::Result;

// The exit status when the compiled-in context cannot be built, including when its thread
// cannot start; any later failure to run ends with kRunFailureExit.
constexpr int kContextFailureExit = 101;
constexpr int kRunFailureExit = 1;
constexpr char kRunError[] = "error while running the application";

void* BuildContextOnThread(void* slot) {
  pthread_setname_np(pthread_self(), "build-context");
  *static_cast<std::optional<Result<AppContext>>*>(slot) =
      lyravine::host::BuildAppContext(LYRAVINE_VERSION);
  return nullptr;
}

// Builds the context on its own thread with a fixed 8 MiB stack, so building it never depends
// on the main thread's stack limit, and waits for it; the context then belongs to the main
// thread, so no lock is involved.
std::optional<Result<AppContext>> BuildContext() {
  std::optional<Result<AppContext>> slot;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attributes,
                                           lyravine::host::limits::kContextThreadStackBytes) == 0 &&
                 pthread_create(&thread, &attributes, BuildContextOnThread, &slot) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(kContextFailureExit);
  }
  pthread_join(thread, nullptr);
  return slot;
}

int Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  return kRunFailureExit;
}

}  // namespace

int main() {
  std::optional<Result<AppContext>> context = BuildContext();
  if (!context || !context->ok()) {
    std::fprintf(stderr, "building the compiled-in context failed: %s\n",
                 context ? context->status().ToString().c_str() : "no result");
    return kContextFailureExit;
  }
  auto channel = lyravine::host::MakeHostCommandChannel(context->value());
  if (!channel.ok()) return Fail(kRunError, channel.status().ToString());

  g_set_prgname("lyravine");
  g_set_application_name((*context)->product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Fail(kRunError, "cannot open the display");
#ifdef LYRAVINE_AUTOMATION
  auto view = lyravine::host::OpenMainWindow(context->value(), *channel,
                                             {.controlled_by_automation = true});
  if (view.ok()) lyravine::host::AcceptAutomationSessions(*view, context->value());
#else
  auto view = lyravine::host::OpenMainWindow(context->value(), *channel);
#endif
  if (!view.ok()) return Fail(kRunError, view.status().ToString());
  gtk_main();
  return EXIT_SUCCESS;
}
