// Loads the real page through the host's scheme and command bridge in a web view, runs a probe
// script in it and compares what the page saw with what the host promises. Exit status 0 on a
// match; run under a virtual X server.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app_context.h"
#include "command_bridge.h"
#include "gobject_ptr.h"
#include "probe_support.h"
#include "scheme_handler.h"
#include "webkit_compat.h"

namespace {

using lyravine::host::GCharPtr;
using lyravine::host::GObjectPtr;

// This is the bound, in seconds, handed to probe::FailAfter once the load has started.
constexpr unsigned kProbeTimeoutSeconds = 40;

// Each entry names one promise of the host; the probe reports what actually happened.
constexpr char kProbeScript[] = R"js(window.addEventListener("load", async function () {
  const host = window.webkit.messageHandlers.lyravine;
  const outcome = async function (message) {
    try {
      return "ok " + JSON.stringify(await host.postMessage(message));
    } catch (error) {
      return String(error.message).split(":")[0];
    }
  };
  const clicked = function (href, target) {
    const anchor = document.createElement("a");
    anchor.setAttribute("href", href);
    if (target) anchor.target = target;
    const inner = document.createElement("span");
    anchor.appendChild(inner);
    document.body.appendChild(anchor);
    let prevented = null;
    const watch = function (event) {
      prevented = event.defaultPrevented;
      event.preventDefault();
    };
    window.addEventListener("click", watch);
    inner.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
    window.removeEventListener("click", watch);
    anchor.remove();
    return prevented;
  };
  const result = {};
  window.__LYRAVINE_HOST__ = false;
  result.marker = window.__LYRAVINE_HOST__;
  result.setSize = await outcome({ command: "plugin:window|set_size", args: {} });
  result.shortTarget = await outcome({ command: "plugin:shell|open", args: { path: "https://a" } });
  result.otherScheme = await outcome({ command: "plugin:shell|open", args: { path: "ftp://x.y" } });
  result.version = await outcome({ command: "plugin:app|version", args: {} });
  result.noCommand = await outcome({ args: {} });
  const page = await fetch("/no/such/route/");
  result.fallbackType = page.headers.get("content-type");
  result.fallbackIsPage = (await page.text()).includes('<div id="root">');
  result.blankMailto = clicked("mailto:a", "_blank");
  result.selfMailto = clicked("mailto:a", null);
  result.blankEmpty = clicked("", "_blank");
  result.blankRelative = clicked("/feed", "_blank");
  window.webkit.messageHandlers.probe.postMessage(JSON.stringify(result));
});)js";

// Only targets that the host refuses are clicked, so the probe never starts a real program.
const nlohmann::json kExpected = {
    {"marker", true},
    {"setSize", "permission-denied"},
    {"shortTarget", "invalid-argument"},
    {"otherScheme", "invalid-argument"},
    {"version", "failed-precondition"},
    {"noCommand", "invalid-argument"},
    {"fallbackType", "text/html"},
    {"fallbackIsPage", true},
    {"blankMailto", true},
    {"selfMailto", false},
    {"blankEmpty", false},
    {"blankRelative", false},
};

// Starts as a failure, and only OnProbe replaces it with CheckReport's verdict, so if the main
// loop ends without the page's report, main returns 1.
int exit_status = 1;

// Runs when the probe script posts its result object. Returning TRUE tells WebKit that the message
// was handled; the reply goes to CheckReport, which answers it.
gboolean OnProbe(WebKitUserContentManager* /*content*/, JSCValue* message,
                 WebKitScriptMessageReply* reply, gpointer /*user_data*/) {
  exit_status = lyravine::host::probe::CheckReport(kExpected, "the page sees the host as promised",
                                                   message, reply);
  return TRUE;
}

}  // namespace

int main() {
  // The context supplies both the asset store for the scheme and the data the command channel is
  // built from.
  auto context = lyravine::host::BuildAppContext("0.1.0");
  if (!context.ok()) {
    std::puts("FAIL: the context is missing");
    return 1;
  }
  auto channel = lyravine::host::MakeHostCommandChannel(*context);
  // The display is checked only after the channel exists, so a missing channel and a missing
  // display both end here, before any widget is made.
  if (!channel.ok() || !gtk_init_check(nullptr, nullptr)) {
    std::puts("FAIL: the channel or the display is missing");
    return 1;
  }
  // web_context is declared after context, so it is destroyed first; that keeps context->assets
  // alive for as long as the scheme can ask for it.
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new());
  lyravine::host::RegisterAppScheme(web_context.get(), context->assets);
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The command bridge and the probe share one content manager, so the page sees both the host's
  // handler and the probe's handler.
  lyravine::host::InstallCommandBridge(content.get(), *channel);
  lyravine::host::probe::InstallProbe(content.get(), kProbeScript, G_CALLBACK(OnProbe));
  GObjectPtr<WebKitWebsitePolicies> policies(webkit_website_policies_new());
  // The view is not controlled by automation, and it uses default website policies.
  WebKitWebView* view =
      lyravine::host::compat::NewWebView(web_context.get(), content.get(), policies.get());
  // The view goes into a shown toplevel window, as in the shipped program, before its load starts.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  // The page's fetch of /no/such/route/ comes back through OnAppRequest as the fallback index
  // page, with Content-Type set in its headers, which is why kExpected wants "text/html" and a
  // page that holds the root div.
  webkit_web_view_load_uri(view, lyravine::host::kAppRootUri);
  lyravine::host::probe::FailAfter(kProbeTimeoutSeconds);
  gtk_main();
  // Stays 1 if the timeout ends the loop before the page reports.
  return exit_status;
}
