// Loads the real page in a web view with the host's page windows, lets it open two windows
// that write to their opener and close themselves, and compares what the opener saw with a
// browser's behaviour. Exit status 0 on a match; run under a virtual X server.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app_context.h"
#include "command_bridge.h"
#include "gobject_ptr.h"
#include "page_windows.h"
#include "probe_support.h"
#include "scheme_handler.h"
#include "webkit_compat.h"

namespace {

using lyravine::host::GCharPtr;
using lyravine::host::GObjectPtr;

constexpr unsigned kProbeTimeoutSeconds = 40;

// The child reports its inner size once it has one, then closes itself. The script also runs
// in the children, which share the content manager; there it does nothing.
constexpr char kProbeScript[] = R"js(window.addEventListener("load", async function () {
  if (window.opener) return;
  const child = `<script>
    const report = function () {
      if (innerWidth === 0 || innerHeight === 0) return setTimeout(report, 50);
      opener.postMessage({ width: innerWidth, height: innerHeight }, "*");
      window.close();
    };
    report();
  <\/script>`;
  const source = URL.createObjectURL(new Blob([child], { type: "text/html" }));
  const visit = function (name, features) {
    return new Promise(function (resolve) {
      const opened = window.open(source, name, features);
      const seen = { openedBeforeClose: opened !== null && opened.closed === false };
      window.addEventListener("message", function onMessage(event) {
        if (event.source !== opened) return;
        window.removeEventListener("message", onMessage);
        Object.assign(seen, event.data);
        const poll = setInterval(function () {
          if (!opened.closed) return;
          clearInterval(poll);
          seen.closed = true;
          resolve(seen);
        }, 50);
      });
    });
  };
  const result = {};
  result.sized = await visit("sized", "width=320,height=240");
  result.plain = await visit("plain", "");
  window.webkit.messageHandlers.probe.postMessage(JSON.stringify(result));
});)js";

const nlohmann::json kExpected = {
    {"sized", {{"openedBeforeClose", true}, {"width", 320}, {"height", 240}, {"closed", true}}},
    {"plain", {{"openedBeforeClose", true}, {"width", 600}, {"height", 800}, {"closed", true}}},
};

int exit_status = 1;

gboolean OnProbe(WebKitUserContentManager* /*content*/, JSCValue* message,
                 WebKitScriptMessageReply* reply, gpointer /*user_data*/) {
  exit_status = lyravine::host::probe::CheckReport(
      kExpected, "windows opened by the page behave as in a browser", message, reply);
  return TRUE;
}

}  // namespace

int main() {
  auto context = lyravine::host::BuildAppContext("0.1.0");
  if (!context.ok() || !gtk_init_check(nullptr, nullptr)) {
    std::puts("FAIL: the context or the display is missing");
    return 1;
  }
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new());
  lyravine::host::RegisterAppScheme(web_context.get(), context->assets);
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  lyravine::host::probe::InstallProbe(content.get(), kProbeScript, G_CALLBACK(OnProbe));
  GObjectPtr<WebKitWebsitePolicies> policies(webkit_website_policies_new());
  WebKitWebView* view =
      lyravine::host::compat::NewWebView(web_context.get(), content.get(), policies.get());
  lyravine::host::EnablePageWindows(view);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, lyravine::host::kAppRootUri);
  lyravine::host::probe::FailAfter(kProbeTimeoutSeconds);
  gtk_main();
  return exit_status;
}
