// Everything the host needs, compiled in and built once at start: package information, the
// window settings, the open plugin's setting, the allowed commands, the icon and the assets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asset_store.h"
#include "host_result.h"

namespace lyravine::host {

struct SemanticVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::string pre_release;
  std::string build;
};

// "MAJOR.MINOR.PATCH" with optional "-pre.release" and "+build" parts; numbers without
// leading zeros. InvalidArgument for anything else.
Result<SemanticVersion> ParseSemanticVersion(std::string_view text);

// The text that ParseSemanticVersion reads back into the same version.
std::string FormatSemanticVersion(const SemanticVersion& version);

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centred = false;
  bool resizable = false;
  bool decorated = false;
};

// A square icon in RGBA, row by row.
struct WindowIcon {
  int size = 0;
  std::vector<std::uint8_t> rgba;
};

struct AppContext {
  std::string product_name;
  SemanticVersion version;
  std::string identifier;
  WindowConfig window;
  bool shell_open_enabled = false;
  std::span<const std::string_view> allowed_commands;
  WindowIcon icon;
  AssetStore assets;
};

// Builds the context from the compiled-in values. InvalidArgument when `version_text` is not a
// semantic version.
Result<AppContext> BuildAppContext(std::string_view version_text);

}  // namespace lyravine::host
