/*
 * Builds initials avatars from URL parameters. MakeAvatarOptions turns the raw strings into
 * options and falls back to the struct's defaults for anything malformed; RenderAvatarSvg then
 * writes the SVG and takes its letters from Initials. Colours are stored as lower-cased hex digits
 * without '#'. The name's initials and both colours pass through AppendEscaped before they enter
 * the markup.
 */
#include "services/avatar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "core/limits.h"
#include "core/utf8.h"

namespace lyravine::services {
namespace {

// Besides ASCII white space, the no-break space (U+00A0) and the ideographic space (U+3000) also
// separate words.
bool IsSpace(char32_t point) {
  return point == ' ' || point == '\t' || point == '\n' || point == '\r' || point == 0xA0 ||
         point == 0x3000;
}

// "#ABC" gives "abc", while "12345z" or "#1234" give nullopt; a 3-digit colour stays short, which
// SVG reads as the shorthand form.
std::optional<std::string> HexColor(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6) return std::nullopt;
  std::string out;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

AvatarOptions MakeAvatarOptions(std::string_view name, std::string_view background,
                                std::string_view color, std::string_view rounded,
                                std::string_view size) {
  AvatarOptions options;
  options.name = std::string(name);
  if (auto hex = HexColor(background)) options.background = *hex;
  if (auto hex = HexColor(color)) options.color = *hex;
  // Only these two spellings turn rounding on; "yes" or "TRUE" leave it off.
  options.rounded = rounded == "true" || rounded == "1";
  options.size = limits::kDefaultAvatarSize;
  int parsed = 0;
  // from_chars must consume the whole string and land inside the limits: "12px" stops early, "-20"
  // is out of range and "99999999999" reports overflow, so each keeps the default size.
  auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), parsed);
  if (!size.empty() && error == std::errc() && end == size.data() + size.size() &&
      parsed >= limits::kMinAvatarSize && parsed <= limits::kMaxAvatarSize) {
    options.size = parsed;
  }
  return options;
}

std::string Initials(std::string_view name) {
  std::string initials;
  int taken = 0;
  bool at_word_start = true;
  // An initial is a non-space code point at the name's start or after a space, so "  grace
  // brewster murray hopper" gives "GB".
  for (std::size_t i = 0; i < name.size() && taken < 2;) {
    std::optional<char32_t> point = NextCodePoint(name, i);
    if (!point) continue;
    if (IsSpace(*point)) {
      at_word_start = true;
    } else if (at_word_start) {
      AppendUtf8(initials, UpperCodePoint(*point));
      ++taken;
      at_word_start = false;
    }
  }
  return initials;
}

std::string RenderAvatarSvg(const AvatarOptions& options) {
  const std::string size = std::to_string(options.size);
  const std::string half = std::to_string(options.size / 2.0);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" +
                    size + "\" viewBox=\"0 0 " + size + " " + size + "\">";
  if (options.rounded) {
    svg += "<circle cx=\"" + half + "\" cy=\"" + half + "\" r=\"" + half + "\"";
  } else {
    svg += "<rect width=\"" + size + "\" height=\"" + size + "\"";
  }
  svg += " fill=\"#";
  AppendEscaped(svg, options.background);
  // Font size is two fifths of the side in integer arithmetic: 128 gives 51, 100 gives 40.
  svg +=
      "\"/><text x=\"50%\" y=\"50%\" dy=\"0.35em\" text-anchor=\"middle\" "
      "font-family=\"sans-serif\" font-size=\"" +
      std::to_string(options.size * 2 / 5) + "\" fill=\"#";
  AppendEscaped(svg, options.color);
  svg += "\">";
  AppendEscaped(svg, Initials(options.name));
  svg += "</text></svg>";
  return svg;
}

}  // namespace lyravine::services
