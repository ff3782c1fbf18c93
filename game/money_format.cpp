#include "money_format.h"

#include <charconv>
#include <cstdlib>

namespace zest {

std::string formatMoney(int p_cents) {
	// Wide enough that the most negative int can be negated.
	const long long cents = p_cents;
	const long long magnitude = std::llabs(cents);
	// Written by hand rather than by snprintf: the money label is made anew at every sale.
	char text[32];
	char *out = text;
	if (cents < 0) {
		*out++ = '-';
	}
	*out++ = '$';
	out = std::to_chars(out, text + sizeof text, magnitude / 100).ptr;
	const long long fraction = magnitude % 100;
	*out++ = '.';
	*out++ = char('0' + fraction / 10);
	*out++ = char('0' + fraction % 10);
	return std::string(text, out);
}

} // namespace zest
