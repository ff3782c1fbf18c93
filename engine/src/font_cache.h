// FontCache: open font faces by (file name, pixel size, outline width), found through
// FilePaths. A font file that cannot be found or opened is logged once and gives null;
// labels using it have no content and draw nothing. Each file is read once (never from a
// special file, at most maxFontFileBytes) and its bytes shared by its faces. Process-wide;
// main thread only.
#pragma once

#include "backend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace engine {

class FontCache {
public:
	// The fonts the game uses are well under a megabyte.
	static constexpr std::uintmax_t maxFontFileBytes = 32u << 20;

	static FontCache &getInstance();
	~FontCache();

	backend::Font *get(std::string_view p_fileName, int p_pixelSize, int p_outline = 0);
	void clear();

private:
	std::shared_ptr<const std::string> file(std::string_view p_fileName, std::string &r_error);

	using Key = std::tuple<std::string, int, int>;
	using KeyView = std::tuple<std::string_view, int, int>;
	// Keys are compared as views, so that measuring a label in a steady frame makes no string.
	struct KeyLess {
		using is_transparent = void;
		static KeyView view(const Key &p_key) { return {std::get<0>(p_key), std::get<1>(p_key), std::get<2>(p_key)}; }
		static KeyView view(const KeyView &p_key) { return p_key; }
		template <typename A, typename B> bool operator()(const A &p_a, const B &p_b) const { return view(p_a) < view(p_b); }
	};

	std::map<Key, backend::Font *, KeyLess> fonts_;
	std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files_;
	std::set<std::string, std::less<>> reported_;
};

} // namespace engine
