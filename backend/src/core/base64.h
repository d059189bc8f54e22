// Standard base64 (RFC 4648, with padding) for bytes values on the wire.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyravine {

std::string Base64Encode(std::string_view data);

// Nullopt for characters outside the alphabet, wrong padding or a wrong length.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace lyravine
