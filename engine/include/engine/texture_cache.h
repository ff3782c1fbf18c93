// TextureCache: pictures by bare file name (found through FilePaths), loaded synchronously
// on first request and kept until remove() or removeAll(). A name that cannot be found or
// decoded gets the placeholder texture and one log line naming the file; later requests reuse
// it quietly.
//
// Pictures are untrusted files: only PNG is read, whatever the name or the content claims; the
// size in the header is checked before anything is decoded; and the decoded pictures alive at
// once share one budget, so no set of files can exhaust memory. The game's largest picture is
// 1920 × 800 (6 MiB decoded) and all three size classes together decode to about 60 MiB.
// Process-wide; main thread only (addImages decodes on threads of its own and returns when
// they are done).
#pragma once

#include "engine/ref.h"
#include "engine/texture.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class TextureCache {
public:
	// Limits of one picture: each side, and the pixels (4096 × 4096, 64 MiB decoded).
	static constexpr std::uint32_t maxPictureSide = 8192;
	static constexpr std::uint64_t maxPicturePixels = 4096u * 4096u;
	// Larger files are refused unread.
	static constexpr std::uint64_t maxPictureFileBytes = 64u << 20;
	// Decoded pictures alive at once, in bytes: eight times what the game uses.
	static constexpr std::uint64_t defaultDecodedBudget = 512u << 20;

	static TextureCache &getInstance();

	// Loads p_name if it is not cached yet; never returns null.
	RefPtr<Texture> addImage(std::string_view p_name);
	// Loads every name of p_names that is not cached yet, as addImage does, decoding on up to
	// kDecodeThreads threads; every picture is in the cache when it returns. For preloading. Each
	// picture holds its room in the budget from its check on, so one that then fails to decode
	// keeps that room until the call returns.
	void addImages(std::span<const char *const> p_names);
	static constexpr unsigned kDecodeThreads = 4;
	// The cached texture, or null when p_name was never added.
	Texture *getTextureForKey(std::string_view p_name) const;
	bool contains(std::string_view p_name) const { return textures_.find(p_name) != textures_.end(); }
	size_t size() const { return textures_.size(); }
	// Lets go of p_name: it is freed once no node holds it, and decoded again if asked for (a
	// picture shown once a launch).
	void remove(std::string_view p_name);
	void removeAll();

	// Bytes of the decoded pictures alive now, whether cached or only held by nodes.
	static std::uint64_t decodedBytes();
	// A picture that would take decodedBytes() past p_bytes is refused (tests use small ones).
	void setDecodedBudget(std::uint64_t p_bytes) { budget_ = p_bytes; }
	std::uint64_t decodedBudget() const { return budget_; }

private:
	RefPtr<Texture> insert(std::string p_name, backend::Image *p_image, bool p_placeholder);

	std::map<std::string, RefPtr<Texture>, std::less<>> textures_;
	std::uint64_t budget_ = defaultDecodedBudget;
};

} // namespace engine
