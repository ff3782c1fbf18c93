#include "engine/texture_cache.h"

#include "backend.h"
#include "engine/file_paths.h"
#include "engine/log.h"
#include "engine/whole_file.h"

#include <array>
#include <cstring>

namespace engine {
namespace {

constexpr const char *tag = "textures";
constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian32(std::string_view p_bytes, size_t p_at) {
	std::uint32_t value = 0;
	for (size_t i = 0; i < 4; ++i) {
		value = (value << 8) | static_cast<unsigned char>(p_bytes[p_at + i]);
	}
	return value;
}

// The size a PNG's header claims, read before anything is decoded. A PNG opens with its
// signature and then its IHDR chunk, whose first fields are the width and the height; the
// decoder refuses a file whose first chunk is anything else. Empty when p_bytes is no PNG.
std::string readPngSize(std::string_view p_bytes, std::uint32_t &r_width, std::uint32_t &r_height) {
	if (p_bytes.empty()) {
		return "the file is empty";
	}
	if (p_bytes.size() < kPngSignature.size() || std::memcmp(p_bytes.data(), kPngSignature.data(), kPngSignature.size()) != 0) {
		return "not a PNG file";
	}
	if (p_bytes.size() < 24 || bigEndian32(p_bytes, 8) != 13 || p_bytes.substr(12, 4) != "IHDR") {
		return "a PNG file without its header";
	}
	r_width = bigEndian32(p_bytes, 16);
	r_height = bigEndian32(p_bytes, 20);
	return {};
}

std::string mebibytes(std::uint64_t p_bytes) { return std::to_string((p_bytes + (1u << 19)) >> 20) + " MiB"; }

// Null with r_problem when the file is refused or cannot be decoded.
backend::Image *loadPicture(const std::filesystem::path &p_path, std::uint64_t p_budget, std::string &r_problem) {
	std::string bytes;
	if (readRegularFile(p_path, TextureCache::maxPictureFileBytes, bytes, r_problem) != ReadResult::Read) {
		if (r_problem.empty()) {
			r_problem = "it vanished";
		}
		return nullptr;
	}
	std::uint32_t width = 0;
	std::uint32_t height = 0;
	r_problem = readPngSize(bytes, width, height);
	if (!r_problem.empty()) {
		return nullptr;
	}
	if (width == 0 || height == 0 || width > TextureCache::maxPictureSide || height > TextureCache::maxPictureSide
			|| std::uint64_t(width) * height > TextureCache::maxPicturePixels) {
		r_problem = "its header claims " + std::to_string(width) + " × " + std::to_string(height)
				+ " pixels; a picture may have at most " + std::to_string(TextureCache::maxPicturePixels) + ", and "
				+ std::to_string(TextureCache::maxPictureSide) + " on a side";
		return nullptr;
	}
	if (const std::uint64_t needed = std::uint64_t(width) * height * 4; TextureCache::decodedBytes() + needed > p_budget) {
		r_problem = "its " + mebibytes(needed) + " would take the decoded pictures past their budget of " + mebibytes(p_budget);
		return nullptr;
	}
	std::string warning;
	backend::Image *image = backend::decodePng(bytes, r_problem, warning);
	if (image && !warning.empty()) {
		log::warn(tag, "picture '", p_path.string(), "' decoded with a complaint (", warning, ")");
	}
	return image;
}

} // namespace

TextureCache &TextureCache::getInstance() {
	static TextureCache cache;
	return cache;
}

std::uint64_t TextureCache::decodedBytes() { return backend::decodedPictureBytes(); }

RefPtr<Texture> TextureCache::addImage(std::string_view p_name) {
	if (auto found = textures_.find(p_name); found != textures_.end()) {
		return found->second;
	}
	std::string name(p_name);
	const std::filesystem::path path = FilePaths::getInstance().fullPathFor(p_name);
	backend::Image *image = nullptr;
	if (path.empty()) {
		if (FilePaths::isBareName(p_name)) {
			log::warn(tag, "picture '", name, "' not found in the search paths; showing a placeholder");
		}
	} else {
		std::string problem;
		image = loadPicture(path, budget_, problem);
		if (!image) {
			log::warn(tag, "picture '", path.string(), "' could not be decoded (", problem, "); showing a placeholder");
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
