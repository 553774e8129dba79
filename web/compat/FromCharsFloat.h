// Floating-point parsing with std::from_chars' rules for the general format, for a standard
// library that lacks it: no leading blanks or '+', no "0x" prefix (a "0x1" reads as 0), "inf",
// "infinity" and "nan" in any case, a value out of range gives result_out_of_range and leaves
// the output alone, and text that is no number gives invalid_argument pointing at its start.
// Header-only and free of the std overloads, so the desktop tests can check it against the
// real std::from_chars.
#pragma once
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace shardshot_compat {

struct FromCharsFloatResult {
  const char* ptr;
  std::errc ec;
};

template <class T>
  requires std::is_same_v<T, float> || std::is_same_v<T, double>
FromCharsFloatResult FromCharsFloat(const char* first, const char* last, T& value) {
  // Find how far the text looks like a number in the general format, then let strtod read
  // exactly that much: strtod alone would also take blanks, a '+' and hexadecimal.
  const char* p = first;
  if (p != last && *p == '-') ++p;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  auto startsWith = [&](const char* at, const char* word) {
    for (; *word; ++word, ++at)
      if (at == last || lower(*at) != *word) return false;
    return true;
  };
  const char* end = p;
  if (startsWith(p, "infinity")) {
    end = p + 8;
  } else if (startsWith(p, "inf")) {
    end = p + 3;
  } else if (startsWith(p, "nan")) {
    end = p + 3;
    // nan(chars) is taken whole only when the parenthesis closes.
    if (end != last && *end == '(') {
      const char* q = end + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q != last && *q == ')') end = q + 1;
    }
  } else {
    auto digits = [&](const char* q) {
      while (q != last && *q >= '0' && *q <= '9') ++q;
      return q;
    };
    const char* q = digits(p);
    bool any = q != p;
    if (q != last && *q == '.') {
      const char* fraction = digits(q + 1);
      any = any || fraction != q + 1;
      q = fraction;
    }
    if (!any) return {first, std::errc::invalid_argument};
    if (q != last && (*q == 'e' || *q == 'E')) {
      const char* exponent = q + 1;
      if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
      const char* exponentEnd = digits(exponent);
      if (exponentEnd != exponent) q = exponentEnd;  // a bare 'e' is not part of the number
    }
    end = q;
  }
  if (end == p) return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  char* stop = nullptr;
  const T parsed = std::is_same_v<T, float> ? std::strtof(text.c_str(), &stop) : std::strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
  // strtod flags underflow to a denormal or zero with ERANGE too; from_chars calls only a
  // magnitude too large (or too small to keep anything) out of range.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc()};
}

}  // namespace shardshot_compat
