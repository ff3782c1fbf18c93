#include "font_cache.h"

#include "engine/file_paths.h"
#include "engine/log.h"

namespace engine {

FontCache &FontCache::getInstance() {
	static FontCache cache;
	return cache;
}

FontCache::~FontCache() { clear(); }

void FontCache::clear() {
	for (auto &entry : fonts_) {
		backend::closeFont(entry.second);
	}
	fonts_.clear();
}

backend::Font *FontCache::get(std::string_view p_fileName, int p_pixelSize, int p_outline) {
	if (auto found = fonts_.find(std::tuple<std::string_view, int, int>(p_fileName, p_pixelSize, p_outline));
			found != fonts_.end()) {
		return found->second;
	}
	backend::Font *font = nullptr;
	const std::filesystem::path path = FilePaths::getInstance().fullPathFor(p_fileName);
	std::string error;
	if (!path.empty()) {
		font = backend::openFont(path, p_pixelSize, p_outline, error);
	} else {
		error = "not found in the search paths";
	}
	if (!font && reported_.insert(std::string(p_fileName)).second) {
		log::warn("fonts", "font '", p_fileName, "' unavailable (", error, "); its texts will not show");
	}
	// Failures are cached too, so a missing font costs one look-up.
	fonts_.emplace(std::make_tuple(std::string(p_fileName), p_pixelSize, p_outline), font);
	return font;
}

} // namespace engine
