#include "engine/texture_cache.h"

#include "backend.h"
#include "engine/file_paths.h"
#include "engine/log.h"

namespace engine {

TextureCache &TextureCache::getInstance() {
	static TextureCache cache;
	return cache;
}

RefPtr<Texture> TextureCache::addImage(std::string_view p_name) {
	if (auto found = textures_.find(p_name); found != textures_.end()) {
		return found->second;
	}
	std::string name(p_name);
	const std::filesystem::path path = FilePaths::getInstance().fullPathFor(p_name);
	backend::Image *image = nullptr;
	if (path.empty()) {
		if (FilePaths::isBareName(p_name)) {
			log::warn("textures", "picture '", name, "' not found in the search paths; showing a placeholder");
		}
	} else {
		std::string error;
		image = backend::loadImage(path, error);
		if (!image) {
			log::warn("textures", "picture '", path.string(), "' could not be decoded (", error, "); showing a placeholder");
		}
	}
	const bool placeholder = image == nullptr;
	if (placeholder) {
		image = backend::createPlaceholderImage();
	}
	RefPtr<Texture> texture(new Texture(name, image, placeholder));
	textures_.emplace(std::move(name), texture);
	return texture;
}

Texture *TextureCache::getTextureForKey(std::string_view p_name) const {
	auto found = textures_.find(p_name);
	return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeAll() { textures_.clear(); }

} // namespace engine
