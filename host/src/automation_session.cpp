#include "automation_session.h"

namespace lyravine::host {
namespace {

struct Automated {
  WebKitWebView* view;
  const AppContext* context;
};

// The driver asks for a browsing context when its session starts; the answer is the one view
// the host has, already showing the app.
WebKitWebView* OnCreateWebView(WebKitAutomationSession* /*session*/, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

// The session reports the program's identifier and version as the browser's name and version.
void OnAutomationStarted(WebKitWebContext* /*web_context*/, WebKitAutomationSession* session,
                         gpointer data) {
  const auto* automated = static_cast<const Automated*>(data);
  const SemanticVersion& version = automated->context->version;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, automated->context->identifier.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(version.major),
                                      static_cast<guint64>(version.minor),
                                      static_cast<guint64>(version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(OnCreateWebView), automated->view);
}

void DeleteAutomated(gpointer data, GClosure* /*closure*/) { delete static_cast<Automated*>(data); }

}  // namespace

void AcceptAutomationSessions(WebKitWebView* view, const AppContext& context) {
  WebKitWebContext* web_context = webkit_web_view_get_context(view);
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  g_signal_connect_data(web_context, "automation-started", G_CALLBACK(OnAutomationStarted),
                        new Automated{view, &context}, DeleteAutomated, GConnectFlags{});
}

}  // namespace lyravine::host
