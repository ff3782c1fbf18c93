/*
 * A look-up tries two caches in turn: open faces by name, size and outline, then file bytes by
 * name, so a second size of one font opens from bytes already in memory. A failed face is stored
 * as null and stays so until clear(), while reported_ outlives clear() so that a font is not
 * warned about twice.
 */
#include "font_cache.h"

#include "engine/file_paths.h"
#include "engine/log.h"
#include "engine/whole_file.h"

namespace engine {

FontCache &FontCache::getInstance() {
	static FontCache cache;
	return cache;
}

FontCache::~FontCache() { clear(); }

// Pointers that get() has handed out must not be used after this.
void FontCache::clear() {
	for (auto &entry : fonts_) {
		backend::closeFont(entry.second);
	}
	fonts_.clear();
	files_.clear();
}

std::shared_ptr<const std::string> FontCache::file(std::string_view p_fileName, std::string &r_error) {
	if (auto found = files_.find(p_fileName); found != files_.end()) {
		return found->second;
	}
	const std::filesystem::path path = FilePaths::getInstance().fullPathFor(p_fileName);
	// A failure leaves no entry in files_, so another size of the same missing font searches
	// again.
	if (path.empty()) {
		r_error = "not found in the search paths";
		return nullptr;
	}
	std::string bytes;
	if (readRegularFile(path, maxFontFileBytes, bytes, r_error) != ReadResult::Read) {
		if (r_error.empty()) {
			r_error = "it vanished";
		}
		return nullptr;
	}
	auto shared = std::make_shared<const std::string>(std::move(bytes));
	files_.emplace(std::string(p_fileName), shared);
	return shared;
}

backend::Font *FontCache::get(std::string_view p_fileName, int p_pixelSize, int p_outline) {
	if (auto found = fonts_.find(KeyView(p_fileName, p_pixelSize, p_outline)); found != fonts_.end()) {
		return found->second;
	}
	backend::Font *font = nullptr;
	std::string error;
	if (std::shared_ptr<const std::string> bytes = file(p_fileName, error)) {
		font = backend::openFont(std::move(bytes), p_pixelSize, p_outline, error);
	}
	// Keyed by file name alone, so a font missing at three sizes gives one warning.
	if (!font && reported_.insert(std::string(p_fileName)).second) {
		log::warn("fonts", "font '", p_fileName, "' unavailable (", error, "); its texts will not show");
	}
	// Failures are cached too, so a missing font costs one look-up.
	fonts_.emplace(Key(p_fileName, p_pixelSize, p_outline), font);
	return font;
}

} // namespace engine
