#include "permission_dialog.h"

#include <utility>

namespace lyravine::host {
namespace {

struct PendingAnswer {
  PermissionAnswered on_answered;
  std::optional<bool> answer;
};

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  if (response == GTK_RESPONSE_ACCEPT) pending->answer = true;
  if (response == GTK_RESPONSE_REJECT) pending->answer = false;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Every way the dialog ends passes here exactly once, so the caller always hears back.
void OnDestroy(GtkWidget* /*dialog*/, gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  pending->on_answered(pending->answer);
}

void DeletePendingAnswer(gpointer data, GClosure* /*closure*/) {
  delete static_cast<PendingAnswer*>(data);
}

}  // namespace

GtkWidget* AskPermission(GtkWindow* parent, const PermissionQuestion& question,
                         PermissionAnswered on_answered) {
  // Modal, so the page cannot be used around an open question.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.question);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.explanation);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow",
                         GTK_RESPONSE_ACCEPT, nullptr);
  auto* pending = new PendingAnswer{std::move(on_answered), std::nullopt};
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), pending);
  // The destroy handler owns the pending answer: it is freed when the dialog is disposed and
  // its handlers are disconnected, after the last signal that could use it.
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(OnDestroy), pending, DeletePendingAnswer,
                        GConnectFlags{});
  gtk_window_present(GTK_WINDOW(dialog));
  return dialog;
}

}  // namespace lyravine::host
