/*
 * Holds the fixed, compiled-in list of command names the page may invoke and answers membership by
 * binary search over it. AllowedCommands exposes the same array so that tests can check its order
 * and contents.
 */
#include "command_allow_list.h"

#include <algorithm>
#include <iterator>

namespace lyravine::host {
namespace {

// Sorted, so that a lookup is a binary search; a unit test keeps it sorted.
// The page's one real need is "plugin:shell|open"; the rest are the shell's harmless defaults.
constexpr std::string_view kAllowedCommands[] = {
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|version",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|get",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|text",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:shell|open",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|set_tooltip",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
};

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const std::string_view> AllowedCommands() { return kAllowedCommands; }

// std::binary_search compares string_views byte by byte, and the array must follow that order. For
// example, "plugin:path|resolve" precedes "plugin:path|resolve_directory" because it is a prefix
// of it. Matching is exact and case-sensitive, so a trailing space or upper case misses.
bool IsAllowedCommand(std::string_view name) {
  return std::binary_search(std::begin(kAllowedCommands), std::end(kAllowedCommands), name);
}

}  // namespace lyravine::host
