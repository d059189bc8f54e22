// The page's requests for device permissions. Each kind the app needs has one question in a
// table; the user answers it once per session in a dialog, and that answer, allow or deny,
// settles every later request of the kind until the host quits. Camera and screen captures are
// refused without asking; requests of any other kind are left to WebKit, which denies them.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "gobject_ptr.h"
#include "permission_question.h"
#include "webkit_compat.h"

namespace lyravine::host {

// The user's answers in one session, and the requests that wait for the open dialog of their
// kind. Owned by the web view it answers for (see AnswerPermissionRequests).
class PermissionSession {
 public:
  PermissionSession();
  PermissionSession(const PermissionSession&) = delete;
  PermissionSession& operator=(const PermissionSession&) = delete;
  // Closes any open dialog; the requests waiting for it are denied.
  ~PermissionSession();

  // Settles `request` from the session's answer to its kind, or asks the user in a dialog
  // over `view`'s window first. Returns false when the kind has no question, so WebKit decides.
  bool Decide(WebKitWebView* view, WebKitPermissionRequest* request);

 private:
  struct Topic {
    std::optional<bool> answer;
    std::vector<GObjectPtr<WebKitPermissionRequest>> waiting;
    GtkWidget* dialog = nullptr;
  };

  void Settle(std::size_t topic_index, std::optional<bool> answer);

  std::vector<Topic> topics_;
};

// Gives `view` a session of its own, kept until the view is finalized, that decides the page's
// permission requests.
void AnswerPermissionRequests(WebKitWebView* view);

}  // namespace lyravine::host
