// The bank account of the onboarding form: an IBAN with a correct check sum (ISO 13616).
#pragma once

#include <string>
#include <string_view>

namespace lyravine::payments {

// Shown on the form; its check sum is correct.
inline constexpr char kTestIban[] = "DE89 3704 0044 0532 0130 00";

// The IBAN without blanks, in upper case, or "" when it is not one: two letters, two check
// digits and 11 to 30 letters or digits, whose check sum (mod 97) is 1.
std::string NormalizedIban(std::string_view text);

}  // namespace lyravine::payments
