// FontCache: open font faces by (file name, pixel size, outline width), found through
// FilePaths. A font file that cannot be found or opened is logged once and gives null;
// labels using it have no content and draw nothing. Process-wide; main thread only.
#pragma once

#include "backend.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace engine {

class FontCache {
public:
	static FontCache &getInstance();
	~FontCache();

	backend::Font *get(std::string_view p_fileName, int p_pixelSize, int p_outline = 0);
	void clear();

private:
	// Found by view, so measuring a label in a steady frame makes no key string.
	std::map<std::tuple<std::string, int, int>, backend::Font *, std::less<>> fonts_;
	std::set<std::string, std::less<>> reported_;
};

} // namespace engine
