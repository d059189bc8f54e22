#include "page_windows.h"

namespace lyravine::host {
namespace {

void OnTitleChanged(WebKitWebView* view, GParamSpec* /*property*/, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(window), title != nullptr ? title : "");
}

// The opener's window size when the page asked for the new window.
struct OpenerSize {
  int width = 0;
  int height = 0;
};

// WebKit fills a size the page did not request with the opener's window size, so that size
// stands for "none requested" and gets the default; the position is left to the window
// manager, as a browser does.
void SizeFromFeatures(GtkWindow* window, WebKitWindowProperties* properties,
                      const OpenerSize& opener) {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  bool requested = geometry.width > 0 && geometry.height > 0 &&
                   (geometry.width != opener.width || geometry.height != opener.height);
  gtk_window_set_default_size(window, requested ? geometry.width : kDefaultPageWindowWidth,
                              requested ? geometry.height : kDefaultPageWindowHeight);
}

// WebKit asks for the window to appear once the page in it may paint.
void OnReadyToShow(WebKitWebView* view, gpointer opener) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  SizeFromFeatures(GTK_WINDOW(window), webkit_web_view_get_window_properties(view),
                   *static_cast<const OpenerSize*>(opener));
  gtk_widget_show_all(window);
}

void DeleteOpenerSize(gpointer size, GClosure* /*closure*/) {
  delete static_cast<OpenerSize*>(size);
}

// window.close() in the page: destroying the GTK window destroys the view, and the opener then
// sees `closed` become true.
void OnClose(WebKitWebView* /*view*/, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

GtkWidget* OnCreate(WebKitWebView* opener, WebKitNavigationAction* /*action*/,
                    gpointer /*user_data*/) {
  // The related view shares the opener's web process, settings and content manager, so the
  // host's start-up script and command bridge reach the new page too.
  GtkWidget* view = webkit_web_view_new_with_related_view(opener);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "notify::title", G_CALLBACK(OnTitleChanged), window);
  auto* opener_size = new OpenerSize;
  gtk_window_get_size(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(opener))), &opener_size->width,
                      &opener_size->height);
  g_signal_connect_data(view, "ready-to-show", G_CALLBACK(OnReadyToShow), opener_size,
                        DeleteOpenerSize, GConnectFlags{});
  g_signal_connect(view, "close", G_CALLBACK(OnClose), window);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
  return view;
}

}  // namespace

void EnablePageWindows(WebKitWebView* view) {
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view),
                                                                TRUE);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
}

}  // namespace lyravine::host
