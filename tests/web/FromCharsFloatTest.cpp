// The browser build reads floats with its own from_chars (web/compat): here it must agree with
// the desktop standard library's on where it stops, what it reports and the value it reads.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "web/compat/FromCharsFloat.h"

namespace {

template <class T>
void ExpectSameAsStandard(const std::string& text) {
  SCOPED_TRACE("text \"" + text + "\"");
  const char* first = text.data();
  const char* last = first + text.size();
  T expected = T(-12.5);
  T actual = T(-12.5);
  const auto standard = std::from_chars(first, last, expected);
  const auto ours = shardshot_compat::FromCharsFloat(first, last, actual);
  EXPECT_EQ(ours.ptr - first, standard.ptr - first);
  EXPECT_EQ(ours.ec, standard.ec);
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual));
  } else {
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(T)), 0) << actual << " vs " << expected;
  }
}

TEST(FromCharsFloat, AgreesWithTheStandardLibrary) {
  const char* cases[] = {
      // plain numbers, and where they stop
      "0", "1", "-1", "42.", ".5", "-.5", "3.25", "1.5px", "12abc", "007", "0.000001",
      "1e3", "1E-3", "2.5e+2", "1e", "1e+", "1e-x", "-0", "0x1F", "0X1", "1.2.3",
      // rounding: the nearest value either way
      "0.1", "3.4028235e38", "1.17549435e-38", "123456789012345678901234567890",
      "2.2250738585072014e-308", "4.9e-324",
      // out of range either way
      "1e39", "-1e39", "1e400", "1e-50", "1e-400",
      // words
      "inf", "-INF", "infinity", "Infinityx", "infin", "nan", "NaN(123)", "nan(", "nan(1",
      // not numbers at all
      "", "-", ".", "-.", "+1", " 1", "e5", "x", "--1",
  };
  for (const char* text : cases) {
    ExpectSameAsStandard<float>(text);
    ExpectSameAsStandard<double>(text);
  }
}

}  // namespace
