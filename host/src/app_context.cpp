/*
 * Parses and formats semantic versions and builds the host's compiled-in context. Parsing peels
 * the "+build" part off first, then the "-pre-release" part, and checks each as a dot-separated
 * identifier list before reading three numbers. BuildAppContext fails with the parser's status
 * when the version is bad; otherwise it fills fixed window settings, the allowed commands, a
 * 32-pixel icon drawn in code and the compiled-in assets.
 */
#include "app_context.h"

#include <charconv>
#include <cstddef>

#include "command_allow_list.h"

namespace lyravine::host {
namespace {

constexpr int kIconSize = 32;
constexpr int kRgbaChannels = 4;

// A number part of a version: digits only, no leading zero unless it is "0".
bool ParseNumber(std::string_view text, int& out) {
  // Leading zeros are rejected here: "0" passes and "01" does not.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars fails on overflow and on non-digits, and the end check rejects trailing text:
  // "99999999999" and "3 " both fail.
  return error == std::errc() && end == text.data() + text.size();
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool IsIdentifierList(std::string_view text) {
  // The end checks also make the look-ahead below stay in range, since a '.' is never the last
  // character.
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Two dots in a row would mean an empty identifier.
    if (c == '.' && text[i + 1] == '.') return false;
    if (!alnum && c != '-' && c != '.') return false;
  }
  return true;
}

// The default icon: a dark tile in the page's theme colour with a light "play" triangle.
WindowIcon DefaultIcon() {
  WindowIcon icon{kIconSize,
                  std::vector<std::uint8_t>(std::size_t{kIconSize} * kIconSize * kRgbaChannels)};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // dy is the triangle's half-height at row y: 0 at rows 8 and 23, and 7 at rows 15 and 16.
      int dy = y < kIconSize / 2 ? y - 8 : 23 - y;
      // Row 8 lights only x = 11, rows 15 and 16 light x = 11 to 25: a triangle pointing right.
      bool triangle = x >= 11 && y >= 8 && y <= 23 && x - 11 <= dy * 2 && dy >= 0;
      std::uint8_t* pixel =
          &icon.rgba[(static_cast<std::size_t>(y) * kIconSize + x) * kRgbaChannels];
      pixel[0] = triangle ? 0xf2 : 0x11;
      pixel[1] = triangle ? 0xf2 : 0x11;
      pixel[2] = triangle ? 0xf2 : 0x11;
      // Every pixel is opaque.
      pixel[3] = 0xff;
    }
  }
  return icon;
}

}  // namespace

Result<SemanticVersion> ParseSemanticVersion(std::string_view text) {
  SemanticVersion version;
  std::string_view core = text;
  // '+' is split first, so the build part may contain '-': "12.3.45-rc.1+build-7" gives build
  // "build-7" and leaves "12.3.45-rc.1".
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    version.build = std::string(core.substr(plus + 1));
    if (!IsIdentifierList(version.build)) return InvalidArgument("bad build part in version");
    core = core.substr(0, plus);
  }
  // An empty part, as in "1.2.3-" or "1.2.3+", fails the identifier check.
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(core.substr(dash + 1));
    if (!IsIdentifierList(version.pre_release)) {
      return InvalidArgument("bad pre-release part in version");
    }
    core = core.substr(0, dash);
  }
  auto first = core.find('.');
  // When there is no first dot, `second` stays npos, which rejects the text along with "0.1".
  auto second = first == std::string_view::npos ? first : core.find('.', first + 1);
  if (second == std::string_view::npos || !ParseNumber(core.substr(0, first), version.major) ||
      !ParseNumber(core.substr(first + 1, second - first - 1), version.minor) ||
      !ParseNumber(core.substr(second + 1), version.patch)) {
    return InvalidArgument("\"" + std::string(text) + "\" is not a semantic version");
  }
  return version;
}

std::string FormatSemanticVersion(const SemanticVersion& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  // Empty parts are left out, which keeps the text parseable back into the same version.
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

Result<AppContext> BuildAppContext(std::string_view version_text) {
  Result<SemanticVersion> version = ParseSemanticVersion(version_text);
  // A bad version fails the whole build with the parser's status.
  if (!version.ok()) return version.status();
  WindowConfig window{.label = "main",
                      .title = "Lyravine",
                      .width = 1200,
                      .height = 800,
                      .min_width = 1000,
                      .min_height = 650,
                      .centred = true,
                      .resizable = true,
                      .decorated = true};
  return AppContext{.product_name = "Lyravine",
                    .version = std::move(version).value(),
                    .identifier = "com.korvel.lyravine",
                    .window = std::move(window),
                    .shell_open_enabled = true,
                    .allowed_commands = AllowedCommands(),
                    .icon = DefaultIcon(),
                    .assets = AssetStore(CompiledInAssets())};
}

}  // namespace lyravine::host
