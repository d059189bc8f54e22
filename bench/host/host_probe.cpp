// The host as the start-up benchmark runs it: the same context, command channel and window as
// the shipped program, plus a script that reports when the access gate's text is on screen.
// It prints the ready line then and runs until it is ended.
#include <cstdio>
#include <string>

#include "app_context.h"
#include "command_bridge.h"
#include "main_window.h"
#include "ready_line.h"
#include "webkit_compat.h"

namespace {

constexpr char kGateText[] = "Password protected";

// Watches every change of the document from its start and reports once the rendered text
// holds the gate's heading.
constexpr char kGateWatch[] = R"js((function () {
  const gateShows = () => document.body !== null && document.body.innerText.includes(GATE_TEXT);
  const observer = new MutationObserver(() => {
    if (!gateShows()) return;
    observer.disconnect();
    window.webkit.messageHandlers.benchProbe.postMessage("gate");
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
})();)js";

void OnGate(WebKitUserContentManager* /*content*/, JSCValue* /*message*/, gpointer /*data*/) {
  lyravine::bench::PrintReadyLine();
}

void WatchForGate(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  std::string script = std::string("const GATE_TEXT = \"") + kGateText + "\";\n" + kGateWatch;
  WebKitUserScript* watch =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, watch);
  webkit_user_script_unref(watch);
  g_signal_connect(content, "script-message-received::benchProbe", G_CALLBACK(OnGate), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "benchProbe");
}

}  // namespace

int main() {
  auto context = lyravine::host::BuildAppContext("0.1.0");
  if (!context.ok()) return 1;
  auto channel = lyravine::host::MakeHostCommandChannel(*context);
  g_set_prgname("lyravine");
  g_set_application_name(context->product_name.c_str());
  if (!channel.ok() || !gtk_init_check(nullptr, nullptr)) return 1;
  auto view = lyravine::host::OpenMainWindow(*context, *channel);
  if (!view.ok()) {
    std::fprintf(stderr, "%s\n", view.status().ToString().c_str());
    return 1;
  }
  WatchForGate(*view);
  gtk_main();
  return 0;
}
