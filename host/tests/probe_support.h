// What the GUI probes share: answering the page's one "probe" message by comparing it with the
// expected JSON, and a deadline that ends a probe that never reports.
#pragma once

#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "gobject_ptr.h"
#include "webkit_compat.h"

namespace lyravine::host::probe {

// Prints PASS with `pass_line` when `message` equals `expected`, FAIL with both otherwise,
// answers the page and ends the main loop. Returns the exit status for the probe.
inline int CheckReport(const nlohmann::json& expected, const char* pass_line, JSCValue* message,
                       WebKitScriptMessageReply* reply) {
  GCharPtr text(jsc_value_to_string(message));
  const nlohmann::json seen = nlohmann::json::parse(text.get(), nullptr, false);
  int status = 1;
  if (seen == expected) {
    std::printf("PASS: %s\n", pass_line);
    status = 0;
  } else {
    std::printf("FAIL: expected %s\n      got      %s\n", expected.dump().c_str(), text.get());
  }
  std::fflush(stdout);
  GObjectPtr<JSCValue> done(jsc_value_new_null(jsc_value_get_context(message)));
  webkit_script_message_reply_return_value(reply, done.get());
  gtk_main_quit();
  return status;
}

// Injects `script` into every page of `content` at document start and lets it post its one
// report to the "probe" handler with a reply, which `on_report` receives.
inline void InstallProbe(WebKitUserContentManager* content, const char* script,
                         GCallback on_report) {
  WebKitUserScript* probe =
      webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, probe);
  webkit_user_script_unref(probe);
  g_signal_connect(content, "script-message-with-reply-received::probe", on_report, nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "probe", nullptr);
}

// Ends the main loop with a FAIL line when the probe has not finished after `seconds`.
inline void FailAfter(unsigned seconds) {
  g_timeout_add_seconds(
      seconds,
      [](gpointer) -> gboolean {
        std::puts("FAIL: the probe did not finish in time");
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// The permission dialog the host shows now, or nullptr; `question` gets its text.
inline GtkWidget* ShownDialog(std::string& question) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* shown = nullptr;
  for (GList* item = windows; item != nullptr && shown == nullptr; item = item->next) {
    GtkWidget* dialog = GTK_WIDGET(item->data);
    if (GTK_IS_MESSAGE_DIALOG(dialog) && gtk_widget_get_mapped(dialog)) shown = dialog;
  }
  g_list_free(windows);
  if (shown != nullptr) {
    gchar* text = nullptr;
    g_object_get(shown, "text", &text, nullptr);
    question = text != nullptr ? text : "";
    g_free(text);
  }
  return shown;
}

// The button inside `root` whose label, without its mnemonic underscore, is `label`.
inline GtkWidget* FindButtonLabelled(GtkWidget* root, const std::string& label) {
  if (GTK_IS_BUTTON(root)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(root));
    std::string plain;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
      if (*c != '_') plain += *c;
    }
    return text != nullptr && plain == label ? root : nullptr;
  }
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* item = children; item != nullptr && found == nullptr; item = item->next) {
    found = FindButtonLabelled(GTK_WIDGET(item->data), label);
  }
  g_list_free(children);
  return found;
}

// Plays the user at the host's permission dialog: appends the question shown, if any, to
// `questions` and clicks its button labelled `answer`. Called from a repeating main-loop source.
inline void AnswerShownDialog(const std::string& answer, nlohmann::json& questions) {
  std::string question;
  GtkWidget* dialog = ShownDialog(question);
  if (dialog == nullptr) return;
  questions.push_back(question);
  GtkWidget* button = FindButtonLabelled(dialog, answer);
  if (button != nullptr) gtk_button_clicked(GTK_BUTTON(button));
}

// The whole file at `path` in `contents`; false when it cannot be read.
inline bool ReadFile(const char* path, std::string& contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  contents = buffer.str();
  return true;
}

}  // namespace lyravine::host::probe
