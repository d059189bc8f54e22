// Initials avatars: a square or round SVG with up to two initials of a name. Every parameter
// comes from a URL, so a bad one falls back to its default instead of failing.
#pragma once

#include <string>
#include <string_view>

namespace lyravine::services {

struct AvatarOptions {
  std::string name;
  std::string background = "dddddd";  // hex digits without '#'
  std::string color = "222222";
  bool rounded = false;
  int size = 128;
};

// Options from raw (already percent-decoded) parameters: colours of 3 or 6 hex digits, with or
// without '#'; rounded "true" or "1"; size an integer in [kMinAvatarSize, kMaxAvatarSize].
// Anything else keeps the default.
AvatarOptions MakeAvatarOptions(std::string_view name, std::string_view background,
                                std::string_view color, std::string_view rounded,
                                std::string_view size);

// The first letter of each of the first two words of `name` (split on white space), whole
// UTF-8 code points, upper-cased. Invalid UTF-8 bytes are skipped.
std::string Initials(std::string_view name);

// The SVG document; every text placed in it is XML-escaped.
std::string RenderAvatarSvg(const AvatarOptions& options);

}  // namespace lyravine::services
