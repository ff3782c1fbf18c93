// Number text: how the engine writes a float (the store's file, the dumps, the call records)
// and reads a decimal (scripts), one routine for every build, so that the same value gives the
// same bytes in the desktop game and in the browser, whose standard library has no
// floating-point to_chars or from_chars. Plain functions; shortestText allocates nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Room for any float's text.
inline constexpr std::size_t kFloatTextSize = 32;

// The shortest decimal text that reads back as the same float, written as std::to_chars(float)
// writes it: plain or with an exponent, whichever is shorter ("0.3", "1e+20", "-0", "inf",
// "nan"). Returns the text, a view of r_buffer.
std::string_view shortestText(float p_value, char (&r_buffer)[kFloatTextSize]);

// The double nearest to p_text, which must be a whole decimal number as std::from_chars reads
// one: an optional '-', digits with an optional point, an optional exponent. No blanks, no '+'
// in front, no hexadecimal, no "inf" or "nan". False, with r_value untouched, otherwise.
bool readDecimal(std::string_view p_text, double &r_value);

} // namespace engine
