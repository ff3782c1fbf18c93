// A font file's bytes, as backend::openFont takes them (empty when the file cannot be read:
// opening the font then fails, and the test says so).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace zest::testing {

inline std::shared_ptr<const std::string> fontBytes(const std::filesystem::path &p_file) {
	std::ifstream in(p_file, std::ios::binary);
	return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zest::testing
