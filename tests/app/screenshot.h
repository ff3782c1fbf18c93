// A screenshot the game wrote, read back for pixel checks.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace zest::testing {

// A screenshot's pixels, RGBA, rows from the top.
struct Picture {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;

	static Picture read(const std::string &p_path) {
		Picture picture;
		png_image image{};
		image.version = PNG_IMAGE_VERSION;
		if (!png_image_begin_read_from_file(&image, p_path.c_str())) {
			ADD_FAILURE() << "cannot read " << p_path;
			return picture;
		}
		image.format = PNG_FORMAT_RGBA;
		picture.rgba.resize(PNG_IMAGE_SIZE(image));
		if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
			ADD_FAILURE() << "cannot decode " << p_path;
			return {};
		}
		picture.width = int(image.width);
		picture.height = int(image.height);
		return picture;
	}
	// Origin bottom-left, as the game's coordinates.
	const uint8_t *at(int p_x, int p_y) const { return &rgba[(size_t(height - 1 - p_y) * size_t(width) + size_t(p_x)) * 4]; }
	static int difference(const uint8_t *p_a, const uint8_t *p_b) {
		return std::max({std::abs(p_a[0] - p_b[0]), std::abs(p_a[1] - p_b[1]), std::abs(p_a[2] - p_b[2])});
	}
};

} // namespace zest::testing
