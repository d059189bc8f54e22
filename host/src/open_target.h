// Which addresses the host hands to the system's default handler.
#pragma once

#include <string_view>

namespace lyravine::host {

// True when `target` begins with "mailto:", "tel:", "http://" or "https://", the next
// character is a word character (a Unicode letter, mark or digit, or a connector such as "_")
// and at least one more character other than a line feed follows it. Everything else,
// including other schemes, empty targets and invalid UTF-8, is refused.
bool IsOpenableTarget(std::string_view target);

}  // namespace lyravine::host
