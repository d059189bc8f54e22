#include "command_bridge.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gobject_ptr.h"

namespace lyravine::host {
namespace {

// Runs before the page's own scripts. The marker cannot be overwritten by the page. Links
// with target "_blank" to web, mail or telephone addresses go to the system's handler instead
// of a new web view; every other click keeps its default action.
constexpr char kStartupScript[] = R"js((function () {
  "use strict";
  Object.defineProperty(window, "__LYRAVINE_HOST__", { value: true });
  const openable = /^(https?:\/\/|mailto:|tel:)/;
  function interceptLinks() {
    document.body.addEventListener("click", function (event) {
      let element = event.target;
      while (element && element.tagName !== "A") element = element.parentElement;
      if (!element) return;
      const address = element.href;
      if (address && openable.test(address) && element.target === "_blank") {
        event.preventDefault();
        window.webkit.messageHandlers.lyravine
          .postMessage({ command: "plugin:shell|open", args: { path: address } })
          .catch(function (error) { console.error("Error opening external link:", error); });
      }
    });
  }
  if (document.readyState === "interactive" || document.readyState === "complete") {
    interceptLinks();
  } else {
    document.addEventListener("DOMContentLoaded", interceptLinks);
  }
})();)js";

using LaunchDone = std::function<void(Status)>;

void OnLaunched(GObject* /*source*/, GAsyncResult* result, gpointer user_data) {
  std::unique_ptr<LaunchDone> done(static_cast<LaunchDone*>(user_data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    (*done)(Status::Ok());
    return;
  }
  Status status(Code::kUnavailable, error->message);
  g_error_free(error);
  (*done)(std::move(status));
}

// Starts the default application for `target` and returns at once; the page's promise settles
// when GIO reports whether the application could be started.
void LaunchWithDefaultHandler(const std::string& target, LaunchDone done) {
  g_app_info_launch_default_for_uri_async(target.c_str(), nullptr, nullptr, OnLaunched,
                                          new LaunchDone(std::move(done)));
}

void SendReply(JSCContext* js, WebKitScriptMessageReply* reply, Result<nlohmann::json> result) {
  if (!result.ok()) {
    webkit_script_message_reply_return_error_message(reply, result.status().ToString().c_str());
    return;
  }
  // The value crosses as JSON produced by the encoder, so the page receives data, never code.
  std::string json = result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  GObjectPtr<JSCValue> value(jsc_value_new_from_json(js, json.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

gboolean OnMessage(WebKitUserContentManager* /*content*/, JSCValue* message,
                   WebKitScriptMessageReply* reply, gpointer user_data) {
  const auto* channel = static_cast<const CommandChannel*>(user_data);
  GCharPtr json(jsc_value_to_json(message, 0));
  JSCContext* js = jsc_value_get_context(message);
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  channel->Dispatch(json ? json.get() : "", [js, reply](Result<nlohmann::json> result) {
    SendReply(js, reply, std::move(result));
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  return TRUE;
}

}  // namespace

Result<CommandChannel> MakeHostCommandChannel(const AppContext& context) {
  std::vector<std::pair<std::string, CommandHandler>> handlers;
  if (context.shell_open_enabled) {
    handlers.emplace_back("plugin:shell|open", MakeShellOpenHandler(LaunchWithDefaultHandler));
  }
  return CommandChannel::Create(std::move(handlers));
}

void InstallCommandBridge(WebKitUserContentManager* content, const CommandChannel& channel) {
  WebKitUserScript* script =
      webkit_user_script_new(kStartupScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  const std::string signal =
      std::string("script-message-with-reply-received::") + kMessageHandlerName;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(OnMessage),
                   const_cast<CommandChannel*>(&channel));
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, kMessageHandlerName, nullptr);
}

}  // namespace lyravine::host
