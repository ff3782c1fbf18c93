#include "money_format.h"

#include <cstdio>
#include <cstdlib>

namespace zest {

std::string formatMoney(int p_cents) {
	// Wide enough that the most negative int can be negated.
	const long long cents = p_cents;
	const long long magnitude = std::llabs(cents);
	char text[32];
	std::snprintf(text, sizeof text, "%s$%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
	return text;
}

} // namespace zest
