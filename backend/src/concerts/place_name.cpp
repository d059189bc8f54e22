#include "concerts/place_name.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace lyravine::concerts {

std::string FoldPlaceName(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return "";
  // Transliteration costs; most names are ASCII already. The "C" rules leave out
  // language-specific forms ("ü" becomes "u", not "ue"), as the gazetteer's ASCII names do.
  // Valid UTF-8 has no NUL, so the copy handed to glib ends where the text does.
  std::unique_ptr<gchar, decltype(&g_free)> transliterated(nullptr, &g_free);
  if (!std::all_of(text.begin(), text.end(),
                   [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    transliterated.reset(g_str_to_ascii(std::string(text).c_str(), "C"));
    text = transliterated.get();
  }
  std::string folded;
  bool pending_space = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) == 0) {
      pending_space = !folded.empty();
      continue;
    }
    if (pending_space) folded.push_back(' ');
    pending_space = false;
    folded.push_back(static_cast<char>(std::tolower(byte)));
  }
  return folded;
}

bool StartsWithWords(std::string_view name, std::string_view words) {
  if (words.empty() || !name.starts_with(words)) return false;
  return name.size() == words.size() || name[words.size()] == ' ';
}

}  // namespace lyravine::concerts
