// TextureCache: pictures by bare file name (found through FilePaths), loaded synchronously
// on first request and kept until removeAll(). A name that cannot be found or decoded gets
// the placeholder texture and one log line naming the file; later requests reuse it quietly.
// Process-wide; main thread only.
#pragma once

#include "engine/ref.h"
#include "engine/texture.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class TextureCache {
public:
	static TextureCache &getInstance();

	// Loads p_name if it is not cached yet; never returns null.
	RefPtr<Texture> addImage(std::string_view p_name);
	// The cached texture, or null when p_name was never added.
	Texture *getTextureForKey(std::string_view p_name) const;
	bool contains(std::string_view p_name) const { return textures_.find(p_name) != textures_.end(); }
	size_t size() const { return textures_.size(); }
	void removeAll();

private:
	std::map<std::string, RefPtr<Texture>, std::less<>> textures_;
};

} // namespace engine
