#include "engine/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

// A decimal of `digits` significant digits: mantissa × 10^(exponent − digits + 1), so that
// exponent is the power of ten of the first digit.
struct Decimal {
	std::uint64_t mantissa = 0;
	int digits = 0;
	int exponent = 0;
};

std::uint64_t powerOfTen(int p_power) {
	std::uint64_t result = 1;
	while (p_power-- > 0) {
		result *= 10;
	}
	return result;
}

// The float a decimal reads as; both C libraries' strtof round correctly.
float readBack(const Decimal &p_decimal, bool p_negative) {
	char text[kFloatTextSize];
	std::snprintf(text, sizeof(text), "%s%llue%d", p_negative ? "-" : "", static_cast<unsigned long long>(p_decimal.mantissa),
			p_decimal.exponent - p_decimal.digits + 1);
	return std::strtof(text, nullptr);
}

// The p_digits-digit decimal nearest to the value, from printf's exact rounding.
Decimal nearest(float p_magnitude, int p_digits) {
	char text[kFloatTextSize];
	std::snprintf(text, sizeof(text), "%.*e", p_digits - 1, double(p_magnitude));
	Decimal decimal;
	decimal.digits = p_digits;
	const char *at = text;
	for (; *at != 'e'; ++at) {
		if (*at >= '0' && *at <= '9') {
			decimal.mantissa = decimal.mantissa * 10 + std::uint64_t(*at - '0');
		}
	}
	decimal.exponent = std::atoi(at + 1);
	return decimal;
}

// The decimal one unit of its last digit away, staying at the same number of digits.
Decimal step(Decimal p_decimal, int p_direction) {
	const std::uint64_t low = powerOfTen(p_decimal.digits - 1);
	if (p_direction > 0) {
		if (++p_decimal.mantissa == low * 10) {
			p_decimal.mantissa = low;
			++p_decimal.exponent;
		}
	} else if (p_decimal.mantissa-- == low) {
		p_decimal.mantissa = low * 10 - 1;
		--p_decimal.exponent;
	}
	return p_decimal;
}

// Fewest digits that read back as the value; of those, the nearest. The nearest decimal of a
// length may miss the value's rounding interval where that interval is lopsided (at a power of
// two), while its neighbour on the far side is inside it.
Decimal shortestDecimal(float p_magnitude) {
	for (int digits = 1; digits < 9; ++digits) {
		const Decimal candidate = nearest(p_magnitude, digits);
		if (readBack(candidate, false) == p_magnitude) {
			return candidate;
		}
		const double rounded = double(candidate.mantissa) * std::pow(10.0, candidate.exponent - digits + 1);
		const Decimal other = step(candidate, rounded < double(p_magnitude) ? 1 : -1);
		if (readBack(other, false) == p_magnitude) {
			return other;
		}
	}
	return nearest(p_magnitude, 9); // nine digits always read back
}

size_t writeDigits(char *r_out, std::uint64_t p_mantissa, int p_digits) {
	for (int i = p_digits - 1; i >= 0; --i) {
		r_out[i] = char('0' + p_mantissa % 10);
		p_mantissa /= 10;
	}
	return size_t(p_digits);
}

// Writes the text of shortestText.
std::string_view writeShortest(float p_value, char (&r_buffer)[kFloatTextSize]) {
	char *out = r_buffer;
	if (std::signbit(p_value)) {
		*out++ = '-';
	}
	const float magnitude = std::fabs(p_value);
	if (std::isnan(p_value)) {
		std::memcpy(out, "nan", 3);
		return {r_buffer, size_t(out - r_buffer) + 3};
	}
	if (std::isinf(p_value)) {
		std::memcpy(out, "inf", 3);
		return {r_buffer, size_t(out - r_buffer) + 3};
	}
	if (magnitude == 0.0f) {
		*out++ = '0';
		return {r_buffer, size_t(out - r_buffer)};
	}
	Decimal decimal = shortestDecimal(magnitude);
	while (decimal.digits > 1 && decimal.mantissa % 10 == 0) {
		decimal.mantissa /= 10;
		--decimal.digits;
	}
	const int digits = decimal.digits;
	const int exponent = decimal.exponent;
	const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
	const int scientificLength = digits + (digits > 1 ? 1 : 0) + 2 + exponentDigits;
	int plainLength;
	if (exponent < 0) {
		plainLength = 2 - exponent - 1 + digits; // "0." then zeros then the digits
	} else if (digits <= exponent + 1) {
		plainLength = exponent + 1;
	} else {
		plainLength = digits + 1;
	}
	char digitText[12];
	writeDigits(digitText, decimal.mantissa, digits);
	if (plainLength <= scientificLength) {
		if (exponent < 0) {
			*out++ = '0';
			*out++ = '.';
			for (int i = 0; i < -exponent - 1; ++i) {
				*out++ = '0';
			}
			std::memcpy(out, digitText, size_t(digits));
			out += digits;
		} else if (digits <= exponent + 1) {
			// A whole number is written with all its own digits (to_chars does), not the
			// shortest ones padded with zeros: 123456792, not 123456790.
			out += std::snprintf(out, size_t(r_buffer + kFloatTextSize - out), "%.0f", double(magnitude));
		} else {
			std::memcpy(out, digitText, size_t(exponent + 1));
			out += exponent + 1;
			*out++ = '.';
			std::memcpy(out, digitText + exponent + 1, size_t(digits - exponent - 1));
			out += digits - exponent - 1;
		}
	} else {
		*out++ = digitText[0];
		if (digits > 1) {
			*out++ = '.';
			std::memcpy(out, digitText + 1, size_t(digits - 1));
			out += digits - 1;
		}
		out += std::snprintf(out, size_t(r_buffer + kFloatTextSize - out), "e%c%0*d", exponent < 0 ? '-' : '+',
				exponentDigits, std::abs(exponent));
	}
	return {r_buffer, size_t(out - r_buffer)};
}

} // namespace

std::string_view shortestText(float p_value, char (&r_buffer)[kFloatTextSize]) {
	// The same value is often written over and over (each sale's sound at the same volume), and
	// finding its shortest digits takes a few printf and strtof calls: the last text is kept.
	struct Last {
		std::uint32_t bits = 0;
		std::size_t length = 0;
		char text[kFloatTextSize];
	};
	thread_local Last last;
	std::uint32_t bits;
	std::memcpy(&bits, &p_value, sizeof bits);
	if (last.length == 0 || last.bits != bits) {
		const std::string_view text = writeShortest(p_value, r_buffer);
		last.bits = bits;
		last.length = text.size();
		std::memcpy(last.text, text.data(), text.size());
		return text;
	}
	std::memcpy(r_buffer, last.text, last.length);
	return {r_buffer, last.length};
}

bool readDecimal(std::string_view p_text, double &r_value) {
	size_t at = 0;
	auto digitsFrom = [&](size_t p_from) {
		size_t end = p_from;
		while (end < p_text.size() && p_text[end] >= '0' && p_text[end] <= '9') {
			++end;
		}
		return end - p_from;
	};
	if (at < p_text.size() && p_text[at] == '-') {
		++at;
	}
	size_t mantissaDigits = digitsFrom(at);
	at += mantissaDigits;
	if (at < p_text.size() && p_text[at] == '.') {
		const size_t fraction = digitsFrom(at + 1);
		mantissaDigits += fraction;
		at += 1 + fraction;
	}
	if (mantissaDigits == 0) {
		return false;
	}
	if (at < p_text.size() && (p_text[at] == 'e' || p_text[at] == 'E')) {
		size_t sign = at + 1;
		if (sign < p_text.size() && (p_text[sign] == '+' || p_text[sign] == '-')) {
			++sign;
		}
		const size_t exponentDigits = digitsFrom(sign);
		if (exponentDigits == 0) {
			return false;
		}
		at = sign + exponentDigits;
	}
	if (at != p_text.size()) {
		return false;
	}
	// Checked above, so strtod reads exactly this text; a copy gives it the terminator.
	// Out of a double's range is refused, as from_chars refuses it.
	char stackText[64];
	std::string longText;
	const char *text = stackText;
	if (p_text.size() < sizeof(stackText)) {
		std::memcpy(stackText, p_text.data(), p_text.size());
		stackText[p_text.size()] = '\0';
	} else {
		longText.assign(p_text);
		text = longText.c_str();
	}
	errno = 0;
	const double value = std::strtod(text, nullptr);
	if (errno == ERANGE && (value == 0.0 || std::isinf(value))) {
		return false;
	}
	r_value = value;
	return true;
}

} // namespace engine
