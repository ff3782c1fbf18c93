// FilePaths: finds asset files by bare name. Names are looked up in an ordered list of
// directories under the asset root, and the first directory holding the file wins. A name
// with a path separator, or "." / "..", is refused with a log line, so a name can never
// reach outside the asset folders. Process-wide; main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FilePaths {
public:
	static FilePaths &getInstance();

	void setAssetRoot(std::filesystem::path p_root);
	const std::filesystem::path &getAssetRoot() const { return root_; }
	// Directory names relative to the asset root ("Large", "fonts", ...); replaces the list.
	void setSearchPaths(std::vector<std::string> p_directories);
	const std::vector<std::string> &getSearchPaths() const { return searchPaths_; }
	// The full path of p_name in the first search directory that has it; empty if none does
	// or the name is refused.
	std::filesystem::path fullPathFor(std::string_view p_name) const;
	// Whether p_name is a plain file name that may be looked up.
	static bool isBareName(std::string_view p_name);
	// Changes whenever the root or the search paths do, so that a caller may keep what
	// fullPathFor found until then.
	uint64_t generation() const { return generation_; }

private:
	uint64_t generation_ = 0;
	std::filesystem::path root_;
	std::vector<std::string> searchPaths_;
};

} // namespace engine
