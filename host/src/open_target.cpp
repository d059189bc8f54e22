#include "open_target.h"

#include <glib.h>

#include <array>
#include <optional>
#include <utility>

namespace lyravine::host {
namespace {

constexpr std::array<std::string_view, 4> kOpenablePrefixes = {"mailto:", "tel:", "http://",
                                                               "https://"};

bool IsWordCharacter(gunichar c) {
  return g_unichar_isalpha(c) || g_unichar_isdigit(c) || g_unichar_ismark(c) ||
         g_unichar_type(c) == G_UNICODE_CONNECT_PUNCTUATION;
}

// The first code point of `text` and its length in bytes, or nothing for invalid UTF-8.
std::optional<std::pair<gunichar, std::size_t>> FirstCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return std::pair<gunichar, std::size_t>{lead, 1};
  gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return std::nullopt;
  return std::pair<gunichar, std::size_t>{c, g_utf8_skip[lead]};
}

}  // namespace

bool IsOpenableTarget(std::string_view target) {
  if (!g_utf8_validate(target.data(), static_cast<gssize>(target.size()), nullptr)) return false;
  for (std::string_view prefix : kOpenablePrefixes) {
    if (target.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = target.substr(prefix.size());
    auto first = FirstCodePoint(rest);
    if (!first || !IsWordCharacter(first->first)) return false;
    // Any character may follow the first word character, as long as it is not a line end:
    // "https://ab" passes, "https://a" and "https://a\n" do not.
    auto second = FirstCodePoint(rest.substr(first->second));
    return second && second->first != '\n';
  }
  return false;
}

}  // namespace lyravine::host
