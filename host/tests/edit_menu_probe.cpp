// Drives the Edit menu of the window "main" through its accelerators against a text field in a
// real web view, and checks what each editing command did to the field. Exit status 0 when
// every step matches; run under a virtual X server.
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>

#include "app_context.h"
#include "app_menu.h"
#include "gobject_ptr.h"
#include "probe_support.h"
#include "webkit_compat.h"

namespace {

using lyravine::host::GCharPtr;

constexpr unsigned kProbeTimeoutSeconds = 30;

// The script focuses the field and puts the caret after "hello", at 5, so Select All in the first
// step yields [0,5].
constexpr char kPage[] = R"html(<input id="field" value="hello">
<script>
  const field = document.getElementById("field");
  field.focus();
  field.setSelectionRange(5, 5);
</script>)html";

// Reports the field's value and selection as "value[start,end]".
constexpr char kReadField[] =
    "field.value + '[' + field.selectionStart + ',' + field.selectionEnd + ']'";

// One accelerator press and the field state, in kReadField's form, that it should leave behind.
struct Step {
  const char* what;
  guint key;
  GdkModifierType modifiers;
  const char* before;  // Script run first, or nullptr.
  const char* expected;
};

constexpr GdkModifierType kControl = GDK_CONTROL_MASK;
// Redo is Shift+Ctrl+Z; OR-ing the masks gives an int, so it is cast back to GdkModifierType.
constexpr GdkModifierType kShiftControl =
    static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// Each step starts from the state the previous one left, so the order matters. Copy puts "hello"
// on the clipboard. Pasting at 5 gives hellohello[10,10]. Undo returns hello[5,5], and Redo
// restores hellohello[10,10]. Cut of [0,5] removes the first "hello", leaving hello[0,0].
const Step kSteps[] = {
    {"Select All", GDK_KEY_a, kControl, nullptr, "hello[0,5]"},
    {"Copy", GDK_KEY_c, kControl, nullptr, "hello[0,5]"},
    {"Paste", GDK_KEY_v, kControl, "field.setSelectionRange(5, 5)", "hellohello[10,10]"},
    {"Undo", GDK_KEY_z, kControl, nullptr, "hello[5,5]"},
    {"Redo", GDK_KEY_z, kShiftControl, nullptr, "hellohello[10,10]"},
    {"Cut", GDK_KEY_x, kControl, "field.setSelectionRange(0, 5)", "hello[0,0]"},
};

// Pasting reads the clipboard asynchronously, so the field is read again until it matches,
// a bounded number of times.
constexpr int kMaxReads = 100;
// That allows 100 reads 50 ms apart, up to about five seconds per step, before the step fails.
constexpr unsigned kReadIntervalMs = 50;

// This is the state every callback shares through its user data. It lives in main's frame for the
// whole main loop. `step` indexes kSteps, and `reads` counts the retries of the current step.
struct Probe {
  GtkWindow* window;
  WebKitWebView* view;
  std::size_t step = 0;
  int reads = 0;
  int exit_status = 1;
};

// Forward declarations, because RunStep, PressAndRead and OnRead call one another in a cycle.
void RunStep(Probe* probe);
void Evaluate(Probe* probe, const char* script, GAsyncReadyCallback done);
void OnRead(GObject* view, GAsyncResult* result, gpointer data);

// A one-shot timeout: it starts one more read and removes itself, and OnRead schedules the next
// read if one is needed.
gboolean ReadAgain(gpointer probe) {
  Evaluate(static_cast<Probe*>(probe), kReadField, OnRead);
  return G_SOURCE_REMOVE;
}

// Every caller returns right after this call, so no further step or read is started once the loop
// is told to quit.
void Finish(Probe* probe, int status) {
  probe->exit_status = status;
  gtk_main_quit();
}

void OnRead(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // When the script fails, the value is null and `error` is set.
  if (value == nullptr) {
    std::printf("FAIL: reading the field: %s\n", error->message);
    g_error_free(error);
    return Finish(probe, 1);
  }
  GCharPtr text(jsc_value_to_string(value));
  g_object_unref(value);
  const Step& step = kSteps[probe->step];
  // A mismatch is not yet a failure, because a paste may still be landing; the field is reread
  // until the read count reaches kMaxReads.
  if (std::string(text.get()) != step.expected) {
    if (++probe->reads < kMaxReads) {
      g_timeout_add(kReadIntervalMs, ReadAgain, probe);
      return;
    }
    std::printf("FAIL: %s: expected %s, got %s\n", step.what, step.expected, text.get());
    return Finish(probe, 1);
  }
  // Each step gets its own full allowance of rereads.
  probe->reads = 0;
  if (++probe->step == std::size(kSteps)) {
    std::puts("PASS: the Edit menu's accelerators edit the page");
    return Finish(probe, 0);
  }
  RunStep(probe);
}

// A length of -1 means the script is null-terminated; no world, source URI or cancellable is
// passed.
void Evaluate(Probe* probe, const char* script, GAsyncReadyCallback done) {
  webkit_web_view_evaluate_javascript(probe->view, script, -1, nullptr, nullptr, nullptr, done,
                                      probe);
}

// Presses the step's keys as the window's accelerators see them, then reads the field.
void PressAndRead(GObject* /*view*/, GAsyncResult* /*result*/, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  const Step& step = kSteps[probe->step];
  // This returns FALSE when no accelerator group on the window handles the key combination, which
  // means the menu does not bind that shortcut.
  if (!gtk_accel_groups_activate(G_OBJECT(probe->window), step.key, step.modifiers)) {
    std::printf("FAIL: %s has no accelerator\n", step.what);
    return Finish(probe, 1);
  }
  Evaluate(probe, kReadField, OnRead);
}

// Steps without a setup script still go through an evaluation, with "0" as a no-op script, so
// PressAndRead always runs after the page has handled any setup.
void RunStep(Probe* probe) {
  const Step& step = kSteps[probe->step];
  Evaluate(probe, step.before != nullptr ? step.before : "0", PressAndRead);
}

void OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer probe) {
  // Step 0 starts only when the load has finished, after the page script has focused the field and
  // placed the caret.
  if (event == WEBKIT_LOAD_FINISHED) RunStep(static_cast<Probe*>(probe));
}

}  // namespace

int main() {
  auto context = lyravine::host::BuildAppContext("0.1.0");
  if (!context.ok() || !gtk_init_check(nullptr, nullptr)) {
    std::puts("FAIL: the context or the display is missing");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // This is a plain web view with no app scheme; the page comes from a string passed to
  // webkit_web_view_load_html.
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  Probe probe{GTK_WINDOW(window), view};
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The app menu sits above the view, built for this window and view, so its accelerators are on
  // the window that gtk_accel_groups_activate searches.
  gtk_box_pack_start(GTK_BOX(layout),
                     lyravine::host::BuildAppMenu(GTK_WINDOW(window), view, *context), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(layout), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), layout);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  // The signal is connected before the load starts, so the finished event cannot be missed.
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &probe);
  webkit_web_view_load_html(view, kPage, "http://localhost/");
  lyravine::host::probe::FailAfter(kProbeTimeoutSeconds);
  gtk_main();
  // Stays 1 if the timeout ends the loop before every step has passed.
  return probe.exit_status;
}
