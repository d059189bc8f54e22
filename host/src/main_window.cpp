/*
 * Builds the window "main" from the compiled-in settings and fills it with a menu bar over one web
 * view. OpenMainWindow applies the window settings and icon first, then creates the view with its
 * own web context, app scheme, command bridge and autoplay policy. It attaches the page-window,
 * media and permission handlers, and only then loads the app page and shows the window.
 */
#include "main_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "app_menu.h"
#include "command_bridge.h"
#include "gobject_ptr.h"
#include "media_settings.h"
#include "page_windows.h"
#include "permission_requests.h"
#include "scheme_handler.h"
#include "webkit_compat.h"

namespace lyravine::host {
namespace {

void ApplyWindowSettings(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_role(window, config.label.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  // Geometry hints let the window manager stop the user's drag at the minimum size.
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorated);
  if (config.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
}

void ApplyIcon(GtkWindow* window, const WindowIcon& icon) {
  constexpr int kBitsPerSample = 8;
  constexpr int kRgbaChannels = 4;
  // Rows are packed RGBA with no padding, so a 64-pixel icon has 256-byte rows. The null destroy
  // function leaves icon.rgba with its owner.
  GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, kBitsPerSample,
                               icon.size, icon.size, icon.size * kRgbaChannels, nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

WebKitWebView* CreateWebView(const AppContext& context, const CommandChannel& channel,
                             MainViewOptions options) {
  // Each GObjectPtr drops only this function's reference when CreateWebView returns.
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new());
  RegisterAppScheme(web_context.get(), context.assets);
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  InstallCommandBridge(content.get(), channel);
  // Audible playback may start without a click, as the player expects when it resumes a song.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  return compat::NewWebView(web_context.get(), content.get(), policies.get(),
                            options.controlled_by_automation);
}

}  // namespace

Result<WebKitWebView*> OpenMainWindow(const AppContext& context, const CommandChannel& channel,
                                      MainViewOptions options) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return Internal("GTK could not create the window");
  ApplyWindowSettings(GTK_WINDOW(window), context.window);
  ApplyIcon(GTK_WINDOW(window), context.icon);
  // Closing the main window ends gtk_main, so main returns.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitWebView* view = CreateWebView(context, channel, options);
  if (view == nullptr) {
    // The window has not been shown yet, so destroying it here leaves nothing on screen.
    gtk_widget_destroy(window);
    return Internal("WebKit could not create the web view");
  }
  // These handlers are attached before the load below, so the very first page already gets page
  // windows, media capture and permission answers.
  EnablePageWindows(view);
  EnableMediaCapture(view);
  AnswerPermissionRequests(view);
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The menu bar keeps its natural height. The view, packed with expand and fill, takes the rest
  // of the window.
  gtk_box_pack_start(GTK_BOX(layout), BuildAppMenu(GTK_WINDOW(window), view, context), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(layout), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), layout);
  webkit_web_view_load_uri(view, kAppRootUri);
  gtk_widget_show_all(window);
  // Keyboard input goes to the page rather than the menu bar.
  gtk_widget_grab_focus(GTK_WIDGET(view));
  // The pointer is borrowed, because the window owns the view through the layout box.
  return view;
}

}  // namespace lyravine::host
