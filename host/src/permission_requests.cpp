#include "permission_requests.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "permission_dialog.h"

namespace lyravine::host {
namespace {

bool IsLocation(WebKitPermissionRequest* request) {
  return WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request) != FALSE;
}

bool IsCapture(WebKitPermissionRequest* request) {
  return WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) != FALSE;
}

// A capture of the camera or the screen, alone or with the microphone.
bool IsVideoCapture(WebKitPermissionRequest* request) {
  if (!IsCapture(request)) return false;
  auto* capture = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  return webkit_user_media_permission_is_for_video_device(capture) != FALSE ||
         webkit_user_media_permission_is_for_display_device(capture) != FALSE;
}

bool IsMicrophone(WebKitPermissionRequest* request) {
  return IsCapture(request) && !IsVideoCapture(request) &&
         webkit_user_media_permission_is_for_audio_device(
             WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)) != FALSE;
}

// One row per kind of device permission the app asks for; every other kind stays with WebKit.
const PermissionQuestion kPermissionQuestions[] = {
    {IsLocation, "Let Lyravine use your location?",
     "Lyravine finds concerts near you from your position. Your answer holds until you quit "
     "Lyravine."},
    {IsMicrophone, "Let Lyravine use your microphone?",
     "Lyravine records voice memos for your chats with it and carries your voice when you "
     "speak in a listening party. Your answer holds until you quit Lyravine."},
};

void Apply(WebKitPermissionRequest* request, bool allow) {
  if (allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

GtkWindow* WindowOf(WebKitWebView* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                             gpointer session) {
  return static_cast<PermissionSession*>(session)->Decide(view, request) ? TRUE : FALSE;
}

void DeleteSession(gpointer session, GClosure* /*closure*/) {
  delete static_cast<PermissionSession*>(session);
}

}  // namespace

PermissionSession::PermissionSession() : topics_(std::size(kPermissionQuestions)) {}

PermissionSession::~PermissionSession() {
  for (Topic& topic : topics_) {
    if (topic.dialog != nullptr) gtk_widget_destroy(topic.dialog);
  }
}

bool PermissionSession::Decide(WebKitWebView* view, WebKitPermissionRequest* request) {
  // The app never films the user or the screen, so such a request is refused unasked.
  if (IsVideoCapture(request)) {
    webkit_permission_request_deny(request);
    return true;
  }
  const auto* question =
      std::find_if(std::begin(kPermissionQuestions), std::end(kPermissionQuestions),
                   [request](const PermissionQuestion& row) { return row.matches(request); });
  if (question == std::end(kPermissionQuestions)) return false;
  const auto index = static_cast<std::size_t>(question - std::begin(kPermissionQuestions));
  Topic& topic = topics_[index];
  if (topic.answer.has_value()) {
    Apply(request, *topic.answer);
    return true;
  }
  // WebKit lets a request wait while it holds a reference; requests that arrive while the
  // question is open wait for the same answer, so the user is asked once.
  topic.waiting.emplace_back(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)));
  if (topic.dialog == nullptr) {
    topic.dialog =
        AskPermission(WindowOf(view), *question,
                      [this, index](std::optional<bool> answer) { Settle(index, answer); });
  }
  return true;
}

void PermissionSession::Settle(std::size_t topic_index, std::optional<bool> answer) {
  Topic& topic = topics_[topic_index];
  topic.dialog = nullptr;
  // Closing the dialog is no answer: the waiting requests are denied, the safe default, and
  // the next request asks again.
  if (answer.has_value()) topic.answer = answer;
  std::vector<GObjectPtr<WebKitPermissionRequest>> waiting = std::move(topic.waiting);
  topic.waiting.clear();
  for (const auto& request : waiting) Apply(request.get(), answer.value_or(false));
}

void AnswerPermissionRequests(WebKitWebView* view) {
  g_signal_connect_data(view, "permission-request", G_CALLBACK(OnPermissionRequest),
                        new PermissionSession, DeleteSession, GConnectFlags{});
}

}  // namespace lyravine::host
