/*
 * Shared text checks for whole-number and two-decimal settings, and the wording of refusals.
 * ParseWholeNumber and IsTwoDecimalNumber decide whether a text is accepted, and TripleAccepted
 * and ExpectedGot build the "expected ..., got ..." phrases that callers put into their messages.
 */
#include "settings/setting_checks.h"

#include <charconv>

#include "base/quoted.h"
#include "numbers/str_to_float.h"

namespace pelmora {

std::optional<int32_t> ParseWholeNumber(std::string_view text, int64_t min, int64_t max) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be read, so "12x" or " 12" is refused; a value that overflows int64_t also
  // sets an error and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return static_cast<int32_t>(value);
}

bool IsTwoDecimalNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t decimals = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++decimals;
    if (decimals > 2) return false;
    digits += decimals;
  }
  // At least one digit is needed in all, so "-" and "." fail while "5." and ".5" pass; the text
  // must also pass IsFiniteSingle.
  return digits != 0 && i == text.size() && IsFiniteSingle(text, ".");
}

std::string TripleAccepted(const WholeNumberSetting& setting) {
  return "one to three whole numbers X,Y,Z from " + std::to_string(setting.min) + " to " +
         std::to_string(setting.max);
}

std::string ExpectedGot(std::string_view accepted, std::string_view text) {
  return "expected " + std::string(accepted) + ", got " + QuoteExcerpt(text);
}

}  // namespace pelmora
