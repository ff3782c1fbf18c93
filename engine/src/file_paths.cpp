/*
 * Finds asset files by bare name in a list of folders under one asset root, shared by the process.
 * Folder names and asset names both pass isBareName before they are joined to the root.
 */
#include "engine/file_paths.h"

#include "engine/log.h"

#include <system_error>

namespace engine {

FilePaths &FilePaths::getInstance() {
	static FilePaths paths;
	return paths;
}

void FilePaths::setAssetRoot(std::filesystem::path p_root) {
	root_ = std::move(p_root);
	++generation_;
}

void FilePaths::setSearchPaths(std::vector<std::string> p_directories) {
	// Counts up even if the list turns out the same or entries are refused, so a changed
	// generation means the paths were set, not that they differ.
	++generation_;
	searchPaths_.clear();
	for (auto &directory : p_directories) {
		if (!isBareName(directory)) {
			log::warn("files", "search path '", directory, "' refused: give a folder name under the asset root");
			continue;
		}
		searchPaths_.push_back(std::move(directory));
	}
}

bool FilePaths::isBareName(std::string_view p_name) {
	if (p_name.empty() || p_name == "." || p_name == "..") {
		return false;
	}
	for (char c : p_name) {
		// Both kinds of slash are refused on every platform, and a zero byte because system calls
		// would end the path there.
		if (c == '/' || c == '\\' || c == '\0') {
			return false;
		}
	}
	return true;
}

std::filesystem::path FilePaths::fullPathFor(std::string_view p_name) const {
	if (!isBareName(p_name)) {
		log::warn("files", "asset name '", p_name, "' refused: asset names are bare file names without folders");
		return {};
	}
	std::error_code error;
	// Folders are tried in the order given, so the first one holding the name wins. The root
	// itself is not searched.
	for (const auto &directory : searchPaths_) {
		std::filesystem::path candidate = root_ / directory / std::string(p_name);
		// With the error code passed, a missing or unreadable folder counts as no match instead of
		// throwing.
		if (std::filesystem::is_regular_file(candidate, error)) {
			return candidate;
		}
	}
	return {};
}

} // namespace engine
