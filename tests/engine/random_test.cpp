/*
 * Checks that turning 32-bit draws into floats keeps them in range and in order, edges included.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace engine;

namespace {

TEST(RandomTest, DrawsStayInTheirRangesUpToTheTopValue) {
	// The values next() can give at the edges, and a few between, in increasing order.
	const uint32_t values[] = {0u, 1u, 0xFFu, 0x100u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFF00u, 0xFFFFFF7Fu, 0xFFFFFF80u,
			0xFFFFFFFEu, 0xFFFFFFFFu};
	// Both start below their ranges, so the first comparison passes.
	float previousUnit = -1;
	float previousSigned = -2;
	for (uint32_t value : values) {
		SCOPED_TRACE(value);
		const float unit = random::zeroToOneFrom(value);
		const float signedUnit = random::minusOneToOneFrom(value);
		EXPECT_GE(unit, 0.0f);
		// Floats just below 2^32 are 256 apart: 0xFFFFFF7F rounds down to 0xFFFFFF00, but
		// 0xFFFFFF80 rounds up to 2^32, so a plain division would give 1.
		EXPECT_LT(unit, 1.0f);
		EXPECT_GE(unit, previousUnit);
		EXPECT_GE(signedUnit, -1.0f);
		EXPECT_LE(signedUnit, 1.0f);
		EXPECT_GE(signedUnit, previousSigned);
		previousUnit = unit;
		previousSigned = signedUnit;
	}
	EXPECT_EQ(random::zeroToOneFrom(0), 0.0f);
	EXPECT_NEAR(random::zeroToOneFrom(0x80000000u), 0.5f, 1e-6);
	EXPECT_EQ(random::minusOneToOneFrom(0), -1.0f);
	EXPECT_EQ(random::minusOneToOneFrom(0xFFFFFFFFu), 1.0f);
}

} // namespace
