// Opens the window "main" as the shipped program does (its web view settings, its permission
// handler, the app page), with WebKit's stand-in microphone in place of a real one, runs a page
// script in it and plays the user who answers the host's questions:
//
//   party_voice_probe <page script> Allow|Deny
//
// The script is injected into the app page at document start and posts one report, a JSON
// object in text, to the "probe" message handler. Prints that report with the questions the
// host asked added as "dialogs"; exit status 0 when the page reported without an "error". Only
// this probe turns on the stand-in devices and clicks the dialog. Run under a virtual X server.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app_context.h"
#include "command_bridge.h"
#include "gobject_ptr.h"
#include "main_window.h"
#include "probe_support.h"
#include "scheme_handler.h"
#include "webkit_compat.h"

namespace {

using lyravine::host::GCharPtr;
using lyravine::host::GObjectPtr;
using nlohmann::json;

constexpr unsigned kProbeTimeoutSeconds = 60;
constexpr unsigned kDialogPollMs = 50;

struct Run {
  std::string answer;
  json dialogs = json::array();
  int exit_status = 1;
};

Run run;

// Plays the user: notes each question the host asks and clicks the run's answer.
gboolean AnswerDialogs(gpointer /*user_data*/) {
  lyravine::host::probe::AnswerShownDialog(run.answer, run.dialogs);
  return G_SOURCE_CONTINUE;
}

gboolean OnReport(WebKitUserContentManager* /*content*/, JSCValue* message,
                  WebKitScriptMessageReply* reply, gpointer /*user_data*/) {
  GCharPtr text(jsc_value_to_string(message));
  json report = json::parse(text.get(), nullptr, false);
  if (!report.is_object()) report = {{"error", "the page reported no JSON object"}};
  report["dialogs"] = run.dialogs;
  std::printf("%s\n", report.dump().c_str());
  std::fflush(stdout);
  run.exit_status = report.contains("error") ? 1 : 0;
  GObjectPtr<JSCValue> done(jsc_value_new_null(jsc_value_get_context(message)));
  webkit_script_message_reply_return_value(reply, done.get());
  gtk_main_quit();
  return TRUE;
}

int Fail(const std::string& why) {
  std::printf("%s\n", json({{"error", why}}).dump().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string answer = argc == 3 ? argv[2] : "";
  if (answer != "Allow" && answer != "Deny") {
    std::fputs("usage: party_voice_probe <page script> Allow|Deny\n", stderr);
    return 2;
  }
  run.answer = answer;
  std::string script;
  if (!lyravine::host::probe::ReadFile(argv[1], script))
    return Fail(std::string("cannot read ") + argv[1]);
  auto context = lyravine::host::BuildAppContext("0.1.0");
  if (!context.ok()) return Fail(context.status().ToString());
  auto channel = lyravine::host::MakeHostCommandChannel(*context);
  if (!channel.ok()) return Fail(channel.status().ToString());
  if (!gtk_init_check(nullptr, nullptr)) return Fail("the display is missing");
  auto view = lyravine::host::OpenMainWindow(*context, *channel);
  if (!view.ok()) return Fail(view.status().ToString());
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(*view), TRUE);
  lyravine::host::probe::InstallProbe(webkit_web_view_get_user_content_manager(*view),
                                      script.c_str(), G_CALLBACK(OnReport));
  // The window started loading the page before the script was there; this load has it.
  webkit_web_view_load_uri(*view, lyravine::host::kAppRootUri);
  g_timeout_add(kDialogPollMs, AnswerDialogs, nullptr);
  lyravine::host::probe::FailAfter(kProbeTimeoutSeconds);
  gtk_main();
  return run.exit_status;
}
