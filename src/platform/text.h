// Text values and number conversion.
//
//   plat::Text name = "bild" + plat::IntToText(12) + "a.png";
//   int32_t v = plat::TextToInt("  -$1F");   // -31
//
// The game's texts only ever hold code units 0..255 (file bytes, the 63 characters of the
// name entry, ASCII literals), so a Text is a std::string of 8-bit units. std::string
// compares char units as unsigned, which is the unit-by-unit, then-length order we need.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

using Text = std::string;

// Skips leading white space, takes an optional sign, then decimal digits, or '$' and hex
// digits of either case, or '%' and binary digits; stops at the first other character.
// No digits gives 0. Overflow wraps around in 32 bits (never undefined behaviour).
int32_t TextToInt(std::string_view text);

// Plain decimal, with a '-' for negative values.
Text IntToText(long long value);

}  // namespace plat
