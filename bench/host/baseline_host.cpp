// The baseline of the host benchmarks: the least a GTK and WebKit program does to show a page,
// one window of the host's size with one web view that loads a one-line page. It prints the
// ready line when the page has finished loading and runs until it is ended.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "ready_line.h"

namespace {

constexpr char kPage[] = "<!doctype html><p>Password protected</p>";
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

void OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer /*user_data*/) {
  if (event == WEBKIT_LOAD_FINISHED) lyravine::bench::PrintReadyLine();
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
