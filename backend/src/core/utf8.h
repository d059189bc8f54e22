// UTF-8 code points and their simple case mappings, independent of the process locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lyravine {

// Decodes one UTF-8 code point at `text[i]` and advances `i`; nullopt (advancing one byte)
// for an invalid, overlong or surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i);

// Appends `point` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t point);

// Unicode's simple lower- and upper-case mappings through the C.UTF-8 tables, whatever the
// process locale; ASCII only when that locale is missing.
char32_t LowerCodePoint(char32_t point);
char32_t UpperCodePoint(char32_t point);

// `text` with every code point lower-cased ("Ärger" gives "ärger"); bytes that are not valid
// UTF-8 stay as they are.
std::string LowerCased(std::string_view text);

// Whether `point` is white space that a script's String.prototype.trim removes: line
// terminators and Unicode space separators, the byte-order mark among them. The service checks
// trimmed lengths the way the client counts them.
bool IsTrimSpace(char32_t point);

}  // namespace lyravine
