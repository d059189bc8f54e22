/*
 * Decodes and encodes UTF-8 one code point at a time and applies case mappings through a C.UTF-8
 * locale created once and shared by LowerCodePoint and UpperCodePoint. LowerCased drives
 * NextCodePoint, LowerCodePoint and AppendUtf8 in a loop and copies undecodable bytes through
 * unchanged.
 */
#include "core/utf8.h"

#include <locale.h>
#include <wctype.h>

namespace lyravine {
namespace {

locale_t Utf8Locale() {
  // The function-local static is initialized once, even under concurrent calls; if newlocale fails
  // it holds (locale_t)0 and the case functions fall back to ASCII.
  static const locale_t kUtf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return kUtf8;
}

}  // namespace

std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
  // Reads text[i] without a bounds check, so the caller must keep i below text.size().
  const auto byte = static_cast<unsigned char>(text[i]);
  const int length = byte < 0x80           ? 1
                     : (byte >> 5) == 0x6  ? 2
                     : (byte >> 4) == 0xE  ? 3
                     : (byte >> 3) == 0x1E ? 4
                                           : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return std::nullopt;
  }
  // 0x7F >> length keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  char32_t point = length == 1 ? byte : byte & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    point = (point << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kMinimum[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    // Every failure advances by one byte only, so the bytes after a bad lead are tried again as
    // leads of their own.
    ++i;
    return std::nullopt;
  }
  i += length;
  return point;
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    // E.g. U+20AC gives E2 82 AC: 0x20AC >> 12 is 2, the middle six bits are 2 and the low six
    // bits 0x2C.
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

char32_t LowerCodePoint(char32_t point) {
  if (locale_t utf8 = Utf8Locale(); utf8 != static_cast<locale_t>(0)) {
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(point), utf8));
  }
  return point >= 'A' && point <= 'Z' ? point - 'A' + 'a' : point;
}

char32_t UpperCodePoint(char32_t point) {
  if (locale_t utf8 = Utf8Locale(); utf8 != static_cast<locale_t>(0)) {
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(point), utf8));
  }
  return point >= 'a' && point <= 'z' ? point - 'a' + 'A' : point;
}

std::string LowerCased(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (const std::optional<char32_t> point = NextCodePoint(text, i)) {
      AppendUtf8(out, LowerCodePoint(*point));
    } else {
      // NextCodePoint has already moved i past this one byte, so the copy and the loop stay in
      // step.
      out += text[start];
    }
  }
  return out;
}

bool IsTrimSpace(char32_t point) {
  switch (point) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case U'\u00A0':
    case U'\u1680':
    case U'\u2028':
    case U'\u2029':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
    case U'\uFEFF':
      return true;
    default:
      return point >= U'\u2000' && point <= U'\u200A';
  }
}

}  // namespace lyravine
