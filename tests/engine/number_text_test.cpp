#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// The desktop's standard library is the reference: the browser build has no floating-point
// to_chars, and the two must write the same bytes.
std::string reference(float p_value) {
	char text[64];
	const auto written = std::to_chars(text, text + sizeof(text), p_value);
	return std::string(text, written.ptr);
}

std::string ours(float p_value) {
	char buffer[engine::kFloatTextSize];
	return std::string(engine::shortestText(p_value, buffer));
}

TEST(NumberText, WritesFloatsAsToCharsDoes) {
	const float cases[] = {0.0f, -0.0f, 0.3f, 1.0f, -1.5f, 0.1f, 100.0f, 1e10f, 1e-10f, 123456790.0f, 16777216.0f,
			1e7f, 1e16f, 1.5e-7f, 0.001f, 0.0001f, 1e15f, 1e17f, std::numeric_limits<float>::max(),
			std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
			std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
			std::numeric_limits<float>::quiet_NaN(),
			// Written again at once (the last text is kept), and zeros whose bits differ.
			0.25f, 0.25f, 0.0f, -0.0f, 0.0f};
	for (float value : cases) {
		EXPECT_EQ(ours(value), reference(value)) << "bits " << std::bit_cast<std::uint32_t>(value);
	}
	// Every power of two (where the rounding interval is lopsided) and its neighbours.
	for (int exponent = -149; exponent <= 127; ++exponent) {
		const float power = std::ldexp(1.0f, exponent);
		for (float value : {power, std::nextafter(power, 0.0f), std::nextafter(power, INFINITY)}) {
			ASSERT_EQ(ours(value), reference(value)) << "bits " << std::bit_cast<std::uint32_t>(value);
		}
	}
	// Random bit patterns over the whole range, and the values a game writes (money, times).
	std::mt19937 generator(20261224);
	for (int i = 0; i < 100000; ++i) {
		const float any = std::bit_cast<float>(std::uint32_t(generator()));
		ASSERT_EQ(ours(any), reference(any)) << "bits " << std::bit_cast<std::uint32_t>(any);
		const float game = float(generator() % 2000001) / 100.0f;
		ASSERT_EQ(ours(game), reference(game)) << game;
	}
}

TEST(NumberText, ReadsWhatFromCharsReadsAndRefusesTheRest) {
	struct Case {
		const char *text;
		bool accepted;
	};
	const Case cases[] = {{"0", true}, {"-0", true}, {"1.5", true}, {"-12.25e3", true}, {"1e-5", true}, {".5", true},
			{"5.", true}, {"1E+2", true}, {"0.1", true}, {"123456789012345678901234567890", true},
			{"", false}, {"-", false}, {".", false}, {"+1", false}, {" 1", false}, {"1 ", false}, {"1e", false},
			{"1e+", false}, {"0x10", false}, {"1.2.3", false}, {"--1", false},
			{"1e400", false}, {"1e-400", false}};
	for (const Case &c : cases) {
		const std::string text = c.text;
		double expected = -7.0;
		const auto parsed = std::from_chars(text.data(), text.data() + text.size(), expected);
		const bool standardAccepts = parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
		double value = -7.0;
		EXPECT_EQ(engine::readDecimal(text, value), c.accepted) << '"' << text << '"';
		EXPECT_EQ(standardAccepts, c.accepted) << '"' << text << "\" (the standard library)";
		if (c.accepted) {
			EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
		} else {
			EXPECT_EQ(value, -7.0) << text;
		}
	}
	// Unlike from_chars, no word is a number.
	double value = -7.0;
	EXPECT_FALSE(engine::readDecimal("inf", value));
	EXPECT_FALSE(engine::readDecimal("nan", value));
	EXPECT_EQ(value, -7.0);
}

} // namespace
