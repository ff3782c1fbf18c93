// Where the tests find the assets the build made: $ZEST_ASSETS (CTest sets it), else this build's
// own folder, so that a test program run by hand finds them too. A folder without them fails the
// test that needs them, with a line saying how to run it: a missing asset folder is never a
// reason to pass without running.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zest::testing {

inline std::filesystem::path builtAssets() {
	const char *chosen = std::getenv("ZEST_ASSETS");
	return chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::path(ZEST_TEST_BUILT_ASSETS);
}

// Whether p_file (a path under the asset folder, "Audio/ChaChing.mp3") is there.
inline ::testing::AssertionResult builtAsset(const std::string &p_file) {
	const std::filesystem::path root = builtAssets();
	if (std::filesystem::is_regular_file(root / p_file)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "no " << p_file << " in " << root
										 << ": build the assets (cmake --build BUILD) and run the tests with ctest in BUILD,"
											" or set ZEST_ASSETS to BUILD/assets";
}

} // namespace zest::testing
