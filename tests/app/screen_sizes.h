// The window sizes the scenario tests play at: the two 16:9 frames the layout was made at, the
// 3:2 ones, and the shapes only the stage makes playable (4:3, 21:9, portrait).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zest::testing {

inline const char *const kScreenSizes[] = {"1280x720", "1920x1080", "1024x768", "2560x1080", "800x480", "480x320",
		"720x1280"};

// For INSTANTIATE_TEST_SUITE_P: "1280x720" reads as "1280x720" in the test's name.
inline std::string sizeName(const ::testing::TestParamInfo<const char *> &p_info) { return p_info.param; }

} // namespace zest::testing
