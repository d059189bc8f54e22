/*
 * Checks a bank account number with the IBAN mod-97 rule and returns it compact and upper case, or
 * "" when it is rejected.
 */
#include "payments/iban_check.h"

#include <cctype>

namespace lyravine::payments {
namespace {

constexpr std::size_t kMinIbanChars = 15;
constexpr std::size_t kMaxIbanChars = 34;
constexpr int kIbanModulus = 97;
constexpr int kLetterBase = 10;  // 'A' counts as 10, 'Z' as 35

}  // namespace

std::string NormalizedIban(std::string_view text) {
  std::string iban;
  for (const char c : text) {
    if (c == ' ') continue;
    // Any character other than a letter, digit or space rejects the whole input; a hyphen gives
    // "", not a shortened IBAN.
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
    iban.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  if (iban.size() < kMinIbanChars || iban.size() > kMaxIbanChars ||
      !std::isalpha(static_cast<unsigned char>(iban[0])) ||
      !std::isalpha(static_cast<unsigned char>(iban[1])) ||
      !std::isdigit(static_cast<unsigned char>(iban[2])) ||
      !std::isdigit(static_cast<unsigned char>(iban[3]))) {
    return "";
  }
  // The first four characters move to the end before the remainder is taken, as the check sum rule
  // requires.
  const std::string rotated = iban.substr(4) + iban.substr(0, 4);
  int remainder = 0;
  for (const char c : rotated) {
    const int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + kLetterBase;
    // A letter stands for two digits (10 to 35), so the running remainder shifts by 100 rather
    // than 10, and it stays below 97·100+35.
    remainder = (remainder * (value >= kLetterBase ? 100 : 10) + value) % kIbanModulus;
  }
  return remainder == 1 ? iban : "";
}

}  // namespace lyravine::payments
