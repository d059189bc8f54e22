// Runs the page in a web view set up as the window "main" sets up its own (media settings,
// autoplay, the permission handler), with WebKit's stand-in microphone, and does one of:
//
//   voice_memo_probe record <recorder script> <output file>
//     loads the recorder script into the page, records a five-second memo with it, answers the
//     host's microphone question with "Allow" and writes the memo's bytes to the output file;
//   voice_memo_probe play <address>
//     plays the audio at the address to its end.
//
// Prints one JSON line with the outcome ({"contentType", "size", "dialogs"} or
// {"duration", "endedAt"}, or {"error"}); exit status 0 when the page reported one. Only this
// probe clicks the dialog. Run under a virtual X server.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app_context.h"
#include "gobject_ptr.h"
#include "media_settings.h"
#include "permission_requests.h"
#include "probe_support.h"
#include "scheme_handler.h"
#include "webkit_compat.h"

namespace {

using lyravine::host::GCharPtr;
using lyravine::host::GObjectPtr;
using nlohmann::json;

constexpr unsigned kProbeTimeoutSeconds = 60;
constexpr unsigned kDialogPollMs = 50;
constexpr int kMemoMs = 5000;

// Records with the recorder script's `VoiceMemo.recordVoiceMemo` and reports the bytes in
// base64 with their content type, or the error's name.
constexpr char kRecordScript[] = R"js(window.addEventListener("load", async function () {
  const report = (outcome) => window.webkit.messageHandlers.probe.postMessage(
    JSON.stringify(outcome));
  try {
    const memo = await VoiceMemo.recordVoiceMemo(MEMO_MS);
    const bytes = new Uint8Array(await memo.blob.arrayBuffer());
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    report({ contentType: memo.contentType, base64: btoa(binary) });
  } catch (error) {
    report({ error: String(error && error.name) });
  }
});)js";

// Plays ADDRESS to its end and reports the length it showed and where it ended.
constexpr char kPlayScript[] = R"js(window.addEventListener("load", function () {
  const report = (outcome) => window.webkit.messageHandlers.probe.postMessage(
    JSON.stringify(outcome));
  const audio = new Audio(ADDRESS);
  audio.addEventListener("ended", () => report({ duration: audio.duration,
                                                 endedAt: audio.currentTime }));
  audio.addEventListener("error", () => report({ error: "media error " + audio.error.code }));
  audio.play().catch((error) => report({ error: String(error && error.name) }));
});)js";

struct Run {
  std::string output_file;
  json dialogs = json::array();
  int exit_status = 1;
};

Run run;

std::string Replaced(std::string text, const std::string& marker, const std::string& value) {
  text.replace(text.find(marker), marker.size(), value);
  return text;
}

// Plays the user: notes each question the host asks and allows it.
gboolean AllowDialogs(gpointer /*user_data*/) {
  lyravine::host::probe::AnswerShownDialog("Allow", run.dialogs);
  return G_SOURCE_CONTINUE;
}

// Writes a recorded memo to the output file and replaces its bytes by their size.
json Saved(json outcome) {
  const std::string base64 = outcome["base64"].get<std::string>();
  gsize size = 0;
  GCharPtr bytes(reinterpret_cast<char*>(g_base64_decode(base64.c_str(), &size)));
  std::ofstream file(run.output_file, std::ios::binary);
  file.write(bytes.get(), static_cast<std::streamsize>(size));
  if (!file) return {{"error", "could not write " + run.output_file}};
  outcome.erase("base64");
  outcome["size"] = size;
  outcome["dialogs"] = run.dialogs;
  return outcome;
}

gboolean OnProbe(WebKitUserContentManager* /*content*/, JSCValue* message,
                 WebKitScriptMessageReply* reply, gpointer /*user_data*/) {
  GCharPtr text(jsc_value_to_string(message));
  json outcome = json::parse(text.get(), nullptr, false);
  if (outcome.contains("base64")) outcome = Saved(std::move(outcome));
  std::printf("%s\n", outcome.dump().c_str());
  std::fflush(stdout);
  run.exit_status = outcome.contains("error") ? 1 : 0;
  GObjectPtr<JSCValue> done(jsc_value_new_null(jsc_value_get_context(message)));
  webkit_script_message_reply_return_value(reply, done.get());
  gtk_main_quit();
  return TRUE;
}

void OpenView(const lyravine::host::AppContext& app, const std::string& script) {
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new());
  lyravine::host::RegisterAppScheme(web_context.get(), app.assets);
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  lyravine::host::probe::InstallProbe(content.get(), script.c_str(), G_CALLBACK(OnProbe));
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  WebKitWebView* view =
      lyravine::host::compat::NewWebView(web_context.get(), content.get(), policies.get());
  lyravine::host::EnableMediaCapture(view);
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
  lyravine::host::AnswerPermissionRequests(view);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, lyravine::host::kAppRootUri);
}

int Usage() {
  std::fputs(
      "usage: voice_memo_probe record <recorder script> <output file>\n"
      "       voice_memo_probe play <address>\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::string script;
  if (mode == "record" && argc == 4) {
    std::string recorder;
    if (!lyravine::host::probe::ReadFile(argv[2], recorder)) {
      std::printf("{\"error\":\"cannot read %s\"}\n", argv[2]);
      return 1;
    }
    run.output_file = argv[3];
    script = recorder + "\n" + Replaced(kRecordScript, "MEMO_MS", std::to_string(kMemoMs));
  } else if (mode == "play" && argc == 3) {
    script = Replaced(kPlayScript, "ADDRESS", json(argv[2]).dump());
  } else {
    return Usage();
  }
  auto context = lyravine::host::BuildAppContext("0.1.0");
  if (!context.ok() || !gtk_init_check(nullptr, nullptr)) {
    std::puts("{\"error\":\"the context or the display is missing\"}");
    return 1;
  }
  OpenView(context.value(), script);
  g_timeout_add(kDialogPollMs, AllowDialogs, nullptr);
  lyravine::host::probe::FailAfter(kProbeTimeoutSeconds);
  gtk_main();
  return run.exit_status;
}
