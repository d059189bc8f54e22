/*
 * Builds the main window's menu bar and wires each item to an action on the window, the web view
 * or the main loop. One MenuTargets per window, stored on the window with a destroy function, is
 * the data every handler receives. The editing items carry their WebKit command name on the item
 * itself, so a single handler serves all of them. The Full Screen check item and the window's
 * state events stay in step, with the handler blocked while the check mark is set from outside.
 */
#include "app_menu.h"

#include <string>

namespace lyravine::host {
namespace {

// What the menu items act on; owned by the window and freed with it.
struct MenuTargets {
  GtkWindow* window;
  WebKitWebView* view;
  const AppContext* context;
  // Set by AddViewMenu before it connects the window-state handler that reads it.
  GtkWidget* full_screen_item = nullptr;
};

struct Accelerator {
  guint key;
  GdkModifierType modifiers;
};

constexpr Accelerator kNoAccelerator{0, GdkModifierType{}};

GtkWidget* AddItem(GtkWidget* menu, GtkAccelGroup* accelerators, const char* label,
                   Accelerator accelerator, GCallback activate, gpointer data) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  // A key of 0, as in kNoAccelerator, adds no accelerator.
  if (accelerator.key != 0) {
    gtk_widget_add_accelerator(item, "activate", accelerators, accelerator.key,
                               accelerator.modifiers, GTK_ACCEL_VISIBLE);
  }
  g_signal_connect(item, "activate", activate, data);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

GtkWidget* AddSubmenu(GtkWidget* bar, const char* label) {
  GtkWidget* top = gtk_menu_item_new_with_mnemonic(label);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  return menu;
}

void CloseWindow(GtkMenuItem* /*item*/, gpointer targets) {
  // Asks the window to close, as its close button would, instead of destroying it.
  gtk_window_close(static_cast<MenuTargets*>(targets)->window);
}

// Ends the GTK main loop whatever windows are open.
void Quit(GtkMenuItem* /*item*/, gpointer /*targets*/) { gtk_main_quit(); }

// The editing items name WebKit's editing commands, which act on the focused element of the
// page the way the page's own shortcuts would.
void RunEditingCommand(GtkMenuItem* item, gpointer targets) {
  // The command name was attached to the item by AddEditMenu under the key "command".
  const char* command = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "command"));
  webkit_web_view_execute_editing_command(static_cast<MenuTargets*>(targets)->view, command);
}

void ToggleFullScreen(GtkCheckMenuItem* item, gpointer targets) {
  GtkWindow* window = static_cast<MenuTargets*>(targets)->window;
  // Reads the state the toggle has just set.
  if (gtk_check_menu_item_get_active(item)) {
    gtk_window_fullscreen(window);
  } else {
    gtk_window_unfullscreen(window);
  }
}

// Keeps the check mark true when the window leaves or enters full screen by other means (the
// window manager, the page's own full-screen request).
gboolean OnWindowState(GtkWidget* /*window*/, GdkEventWindowState* event, gpointer targets) {
  auto* item = GTK_CHECK_MENU_ITEM(static_cast<MenuTargets*>(targets)->full_screen_item);
  bool full_screen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  // Blocking ToggleFullScreen keeps set_active from emitting "toggled", which would ask the window
  // to change its state again.
  g_signal_handlers_block_by_func(item, reinterpret_cast<gpointer>(ToggleFullScreen), targets);
  gtk_check_menu_item_set_active(item, full_screen);
  g_signal_handlers_unblock_by_func(item, reinterpret_cast<gpointer>(ToggleFullScreen), targets);
  // FALSE lets the window's other handlers see the event too.
  return FALSE;
}

void Minimize(GtkMenuItem* /*item*/, gpointer targets) {
  gtk_window_iconify(static_cast<MenuTargets*>(targets)->window);
}

void ShowAbout(GtkMenuItem* /*item*/, gpointer data) {
  const auto* targets = static_cast<MenuTargets*>(data);
  const std::string version = FormatSemanticVersion(targets->context->version);
  // Uses the window's own icon as the dialog's logo.
  gtk_show_about_dialog(targets->window, "program-name", targets->context->product_name.c_str(),
                        "version", version.c_str(), "logo", gtk_window_get_icon(targets->window),
                        nullptr);
}

void AddFileMenu(GtkWidget* bar, GtkAccelGroup* accelerators, MenuTargets* targets) {
  GtkWidget* menu = AddSubmenu(bar, "_File");
  AddItem(menu, accelerators, "_Close Window", {GDK_KEY_w, GDK_CONTROL_MASK},
          G_CALLBACK(CloseWindow), targets);
  // A separator keeps Quit apart from Close Window.
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  AddItem(menu, accelerators, "_Quit", {GDK_KEY_q, GDK_CONTROL_MASK}, G_CALLBACK(Quit), targets);
}

void AddEditMenu(GtkWidget* bar, GtkAccelGroup* accelerators, MenuTargets* targets) {
  struct EditItem {
    const char* label;
    const char* command;
    Accelerator accelerator;
    bool separator_before;
  };
  // Redo is Shift+Control+Z, the same key as Undo.
  const auto shift_control = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const EditItem items[] = {
      {"_Undo", WEBKIT_EDITING_COMMAND_UNDO, {GDK_KEY_z, GDK_CONTROL_MASK}, false},
      {"_Redo", WEBKIT_EDITING_COMMAND_REDO, {GDK_KEY_z, shift_control}, false},
      {"Cu_t", WEBKIT_EDITING_COMMAND_CUT, {GDK_KEY_x, GDK_CONTROL_MASK}, true},
      {"_Copy", WEBKIT_EDITING_COMMAND_COPY, {GDK_KEY_c, GDK_CONTROL_MASK}, false},
      {"_Paste", WEBKIT_EDITING_COMMAND_PASTE, {GDK_KEY_v, GDK_CONTROL_MASK}, false},
      {"Select _All", WEBKIT_EDITING_COMMAND_SELECT_ALL, {GDK_KEY_a, GDK_CONTROL_MASK}, true},
  };
  GtkWidget* menu = AddSubmenu(bar, "_Edit");
  // Separators go before Cut and Select All, which splits the items into three groups.
  for (const EditItem& edit : items) {
    if (edit.separator_before) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    }
    GtkWidget* item = AddItem(menu, accelerators, edit.label, edit.accelerator,
                              G_CALLBACK(RunEditingCommand), targets);
    // The const_cast only fits g_object_set_data's parameter type; the handler reads the name back
    // as const.
    g_object_set_data(G_OBJECT(item), "command", const_cast<char*>(edit.command));
  }
}

void AddViewMenu(GtkWidget* bar, GtkAccelGroup* accelerators, MenuTargets* targets) {
  GtkWidget* menu = AddSubmenu(bar, "_View");
  GtkWidget* item = gtk_check_menu_item_new_with_mnemonic("_Full Screen");
  // F11 activates the check item, which flips it and emits "toggled", so it reaches
  // ToggleFullScreen.
  gtk_widget_add_accelerator(item, "activate", accelerators, GDK_KEY_F11, GdkModifierType{},
                             GTK_ACCEL_VISIBLE);
  g_signal_connect(item, "toggled", G_CALLBACK(ToggleFullScreen), targets);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  targets->full_screen_item = item;
  // The window's state events keep the check mark right when full screen changes without the menu.
  g_signal_connect(targets->window, "window-state-event", G_CALLBACK(OnWindowState), targets);
}

}  // namespace

GtkWidget* BuildAppMenu(GtkWindow* window, WebKitWebView* view, const AppContext& context) {
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(window, accelerators);
  // The window holds its own reference once the group is added, so the local one is dropped here.
  g_object_unref(accelerators);

  GtkWidget* bar = gtk_menu_bar_new();
  auto* targets = new MenuTargets{window, view, &context};
  // The window owns the targets: they are deleted when the window drops the "menu-targets" data,
  // so every handler's pointer lives as long as the window.
  g_object_set_data_full(G_OBJECT(window), "menu-targets", targets,
                         [](gpointer data) { delete static_cast<MenuTargets*>(data); });
  AddFileMenu(bar, accelerators, targets);
  AddEditMenu(bar, accelerators, targets);
  AddViewMenu(bar, accelerators, targets);
  AddItem(AddSubmenu(bar, "_Window"), accelerators, "_Minimize", {GDK_KEY_m, GDK_CONTROL_MASK},
          G_CALLBACK(Minimize), targets);
  // The About label is built from the product name, with a mnemonic on the A.
  const std::string about = "_About " + context.product_name;
  AddItem(AddSubmenu(bar, "_Help"), accelerators, about.c_str(), kNoAccelerator,
          G_CALLBACK(ShowAbout), targets);
  return bar;
}

}  // namespace lyravine::host
