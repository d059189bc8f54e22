// Loads the real page in a web view that answers permission requests as the window "main"
// does, lets the page ask for the location, the microphone and the camera on two loads, answers
// the host's dialogs as a user would, and compares what the page got with what the host
// promises. Only
// this probe clicks the dialog and feeds a position through WebKit's geolocation manager. Exit
// status 0 when every case matches; run under a virtual X server without a system bus.
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

constexpr unsigned kProbeTimeoutSeconds = 70;
constexpr unsigned kDialogPollMs = 50;

// The page asks for the location, then for the microphone, then for the camera with the
// microphone, and reports the outcomes: the position, or the geolocation error's code (1
// denied, 2 unavailable), and each capture's outcome by name.
constexpr char kProbeScript[] = R"js(window.addEventListener("load", async function () {
  const location = await new Promise(function (resolve) {
    navigator.geolocation.getCurrentPosition(
      (position) => resolve({
        latitude: position.coords.latitude,
        longitude: position.coords.longitude,
        accuracy: position.coords.accuracy,
      }),
      (error) => resolve({ error: error.code }),
      { enableHighAccuracy: true });
  });
  const capture = (constraints) => navigator.mediaDevices.getUserMedia(constraints).then(
    (stream) => { stream.getTracks().forEach((track) => track.stop()); return "granted"; },
    (error) => error.name);
  const microphone = await capture({ audio: true });
  const camera = await capture({ audio: true, video: true });
  window.webkit.messageHandlers.probe.postMessage(
    JSON.stringify({ location, microphone, camera }));
});)js";

// Berlin, as a position source would report it.
constexpr double kLatitude = 52.520008;
constexpr double kLongitude = 13.404954;
constexpr double kAccuracyMetres = 25;

constexpr char kLocationQuestion[] = "Let Lyravine use your location?";
constexpr char kMicrophoneQuestion[] = "Let Lyravine use your microphone?";

struct Case {
  const char* name;
  // The label of the dialog button the user clicks; null to close the dialog instead.
  const char* button;
  // What the page's location and microphone requests get on each load.
  json location;
  json microphone;
  // How many times the user is asked each question over the loads.
  int questions;
  // Whether positions come from the probe; otherwise WebKit asks the system's location service,
  // which this test environment lacks.
  bool feed_position;
};

const json kPosition = {
    {"latitude", kLatitude}, {"longitude", kLongitude}, {"accuracy", kAccuracyMetres}};

const json kDenied = {{"error", 1}};
const json kUnavailable = {{"error", 2}};
const json kGranted = "granted";
const json kRefused = "NotAllowedError";

// An answer holds for the session, so only the first load asks; closing the dialog answers
// nothing, so the page is refused and the next load asks again.
const Case kCases[] = {
    {"allowed, with a position source", "Allow", kPosition, kGranted, 1, true},
    {"denied", "Deny", kDenied, kRefused, 1, true},
    {"allowed, without a location service", "Allow", kUnavailable, kGranted, 1, false},
    {"dialog closed", nullptr, kDenied, kRefused, 2, true},
};

// The camera has no question: the host refuses it unasked, whatever the microphone's answer.
const json kCamera = kRefused;

constexpr int kLoads = 2;

// The case being run and what it has seen so far.
struct Run {
  const lyravine::host::AppContext* app = nullptr;
  std::size_t index = 0;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GObjectPtr<WebKitWebContext> web_context;
  GObjectPtr<WebKitUserContentManager> content;
  json loads = json::array();
  json dialogs = json::array();
  int location_requests = 0;
  int exit_status = 0;
};

Run run;

void StartCase();

gboolean FeedPosition(WebKitGeolocationManager* manager, gpointer /*user_data*/) {
  WebKitGeolocationPosition* position =
      webkit_geolocation_position_new(kLatitude, kLongitude, kAccuracyMetres);
  webkit_geolocation_manager_update_position(manager, position);
  webkit_geolocation_position_free(position);
  return TRUE;
}

// Counts the page's location requests before the host's handler answers them.
gboolean CountRequest(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                      gpointer /*user_data*/) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) ++run.location_requests;
  return FALSE;
}

// Plays the user: notes the question of each dialog that appears, then clicks the case's button
// or closes the dialog as the window manager's close button does.
gboolean AnswerDialog(gpointer /*user_data*/) {
  std::string question;
  GtkWidget* dialog = lyravine::host::probe::ShownDialog(question);
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  run.dialogs.push_back(question);
  const char* label = kCases[run.index].button;
  GtkWidget* button =
      label != nullptr ? lyravine::host::probe::FindButtonLabelled(dialog, label) : nullptr;
  if (button != nullptr) {
    gtk_button_clicked(GTK_BUTTON(button));
  } else {
    gtk_window_close(GTK_WINDOW(dialog));
  }
  return G_SOURCE_CONTINUE;
}

gboolean NextCase(gpointer /*user_data*/) {
  gtk_widget_destroy(run.window);
  run.content.reset();
  run.web_context.reset();
  if (++run.index < std::size(kCases)) {
    StartCase();
  } else {
    gtk_main_quit();
  }
  return G_SOURCE_REMOVE;
}

void FinishCase() {
  const Case& current = kCases[run.index];
  const json load = {
      {"location", current.location}, {"microphone", current.microphone}, {"camera", kCamera}};
  json dialogs = json::array();
  for (int i = 0; i < current.questions; ++i) {
    dialogs.push_back(kLocationQuestion);
    dialogs.push_back(kMicrophoneQuestion);
  }
  const json expected = {
      {"loads", json::array({load, load})}, {"dialogs", dialogs}, {"locationRequests", kLoads}};
  const json seen = {
      {"loads", run.loads}, {"dialogs", run.dialogs}, {"locationRequests", run.location_requests}};
  if (seen == expected) {
    std::printf("PASS: %s\n", current.name);
  } else {
    std::printf("FAIL: %s\n      expected %s\n      got      %s\n", current.name,
                expected.dump().c_str(), seen.dump().c_str());
    run.exit_status = 1;
  }
  std::fflush(stdout);
  g_idle_add(NextCase, nullptr);
}

gboolean OnProbe(WebKitUserContentManager* /*content*/, JSCValue* message,
                 WebKitScriptMessageReply* reply, gpointer /*user_data*/) {
  GCharPtr text(jsc_value_to_string(message));
  run.loads.push_back(json::parse(text.get(), nullptr, false));
  GObjectPtr<JSCValue> done(jsc_value_new_null(jsc_value_get_context(message)));
  webkit_script_message_reply_return_value(reply, done.get());
  // A new document asks WebKit again, which asks the host again.
  if (static_cast<int>(run.loads.size()) < kLoads) {
    webkit_web_view_reload(run.view);
  } else {
    FinishCase();
  }
  return TRUE;
}

void StartCase() {
  const Case& current = kCases[run.index];
  run.loads = json::array();
  run.dialogs = json::array();
  run.location_requests = 0;
  run.web_context.reset(webkit_web_context_new());
  lyravine::host::RegisterAppScheme(run.web_context.get(), run.app->assets);
  if (current.feed_position) {
    g_signal_connect(webkit_web_context_get_geolocation_manager(run.web_context.get()), "start",
                     G_CALLBACK(FeedPosition), nullptr);
  }
  run.content.reset(webkit_user_content_manager_new());
  lyravine::host::probe::InstallProbe(run.content.get(), kProbeScript, G_CALLBACK(OnProbe));
  GObjectPtr<WebKitWebsitePolicies> policies(webkit_website_policies_new());
  run.view =
      lyravine::host::compat::NewWebView(run.web_context.get(), run.content.get(), policies.get());
  // The window's media settings, with stand-in devices so that the page's requests reach the
  // permission step without a sound card or a camera.
  lyravine::host::EnableMediaCapture(run.view);
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(run.view), TRUE);
  g_signal_connect(run.view, "permission-request", G_CALLBACK(CountRequest), nullptr);
  lyravine::host::AnswerPermissionRequests(run.view);
  run.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(run.window), GTK_WIDGET(run.view));
  gtk_widget_show_all(run.window);
  webkit_web_view_load_uri(run.view, lyravine::host::kAppRootUri);
}

}  // namespace

int main() {
  auto context = lyravine::host::BuildAppContext("0.1.0");
  if (!context.ok() || !gtk_init_check(nullptr, nullptr)) {
    std::puts("FAIL: the context or the display is missing");
    return 1;
  }
  run.app = &context.value();
  StartCase();
  g_timeout_add(kDialogPollMs, AnswerDialog, nullptr);
  lyravine::host::probe::FailAfter(kProbeTimeoutSeconds);
  gtk_main();
  return run.index == std::size(kCases) ? run.exit_status : 1;
}
