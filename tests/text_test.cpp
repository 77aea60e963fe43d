/*
 * Checks plat::TextToInt and plat::IntToText. TextToInt skips leading white space and takes one
 * sign that must touch the number. It then reads decimal digits, hex digits after '$' or binary
 * digits after '%', stops at the first other character and gives 0 when no digit follows.
 * IntToText writes plain decimal for long long values, and the last test feeds its output back
 * through TextToInt.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct IntCase {
  const char* text;
  int32_t expected;
};

TEST(TextToInt, ReadsNumbersAsTheGameWritesThem) {
  // Overflow wraps modulo 2^32: 2147483648 reads as INT32_MIN, 4294967297 as 1, and $100000005
  // loses the bit above 32 to leave 5.
  const IntCase cases[] = {
      // decimal, white space, signs
      {"0", 0},
      {"42", 42},
      {"  \t\r\n17", 17},
      {"-17", -17},
      {"+17", 17},
      {"007", 7},
      // hexadecimal after '$', either case
      {"$1F", 31},
      {"$1f", 31},
      {"$aBcD", 0xABCD},
      {"  -$1F", -31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      // binary after '%'
      {"%101", 5},
      {"+%101", 5},
      {"-%11", -3},
      // no digits
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"-", 0},
      {"$", 0},
      {"%", 0},
      {"$G1", 0},
      {"%2", 0},
      {"- 5", 0},    // the sign must touch the digits
      {"$-10", 0},   // the sign comes before '$'
      {"+-5", 0},
      // stops at the first other character
      {"12ab", 12},
      {"12 34", 12},
      {"1.5", 1},
      {"$1fg", 31},
      {"%1012", 5},
      {"99$", 99},
      {"12\r", 12},
      // wrap-around in 32 bits
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"4294967296", 0},
      {"4294967297", 1},
      {"$100000005", 5},
      {"%100000000000000000000000000000011", 3},
      {"99999999999999999999", 1661992959},  // 10^20 mod 2^32
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(plat::TextToInt(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

TEST(TextToInt, StopsAtNulAndHighBytes) {
  // The view holds five bytes with a NUL inside, so the result 12 shows reading ends at the NUL
  // rather than at the view's end.
  EXPECT_EQ(plat::TextToInt(std::string_view("12\0" "34", 5)), 12);
  EXPECT_EQ(plat::TextToInt("7\xB2"), 7);
  EXPECT_EQ(plat::TextToInt("\xA0" "5"), 0);  // not white space in our texts
}

TEST(TextFromInt, WritesPlainDecimal) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"},
      {12, "12"},
      {-5, "-5"},
      {2147483647LL, "2147483647"},
      {-2147483648LL, "-2147483648"},
      {LLONG_MIN, "-9223372036854775808"},
  };
  // LLONG_MIN cannot be negated in a long long, so its exact text shows the digits are produced
  // without that overflow.
  for (const auto& [value, text] : cases) EXPECT_EQ(plat::IntToText(value), text);
}

TEST(TextFromInt, RoundTripsThroughTextToInt) {
  // The extremes INT32_MAX and INT32_MIN show that no value changes on the way through text and
  // back.
  for (int32_t v : {0, 1, -1, 599, -31, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(plat::TextToInt(plat::IntToText(v)), v);
  }
}

}  // namespace
