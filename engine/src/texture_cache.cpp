#include "engine/texture_cache.h"

#include "backend.h"
#include "engine/file_paths.h"
#include "engine/log.h"
#include "engine/whole_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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

// Reads p_path and checks its header against the limits and p_budgetLeft, before anything is
// decoded. False with r_problem when the file is refused; r_needed is what it will decode to.
bool readPicture(const std::filesystem::path &p_path, std::uint64_t p_budgetLeft, std::string &r_bytes,
		std::uint64_t &r_needed, std::string &r_problem) {
	if (readRegularFile(p_path, TextureCache::maxPictureFileBytes, r_bytes, r_problem) != ReadResult::Read) {
		if (r_problem.empty()) {
			r_problem = "it vanished";
		}
		return false;
	}
	std::uint32_t width = 0;
	std::uint32_t height = 0;
	r_problem = readPngSize(r_bytes, width, height);
	if (!r_problem.empty()) {
		return false;
	}
	if (width == 0 || height == 0 || width > TextureCache::maxPictureSide || height > TextureCache::maxPictureSide
			|| std::uint64_t(width) * height > TextureCache::maxPicturePixels) {
		r_problem = "its header claims " + std::to_string(width) + " × " + std::to_string(height)
				+ " pixels; a picture may have at most " + std::to_string(TextureCache::maxPicturePixels) + ", and "
				+ std::to_string(TextureCache::maxPictureSide) + " on a side";
		return false;
	}
	r_needed = std::uint64_t(width) * height * 4;
	if (r_needed > p_budgetLeft) {
		r_problem = "its " + mebibytes(r_needed) + " would take the decoded pictures past their budget of "
				+ mebibytes(TextureCache::getInstance().decodedBudget());
		return false;
	}
	return true;
}

std::uint64_t budgetLeft(std::uint64_t p_budget, std::uint64_t p_reserved) {
	const std::uint64_t used = TextureCache::decodedBytes() + p_reserved;
	return used < p_budget ? p_budget - used : 0;
}

// A picture on its way into the cache: read and checked on the main thread, decoded on any.
struct Pending {
	explicit Pending(std::string p_name) : name(std::move(p_name)) {}
	std::string name;
	std::filesystem::path path;
	std::string bytes;
	std::string problem;
	std::string warning;
	backend::Image *image = nullptr;
};

// Never throws: on a helper thread an exception would end the process.
void decode(Pending &r_pending) noexcept {
	try {
		r_pending.image = backend::decodePng(r_pending.bytes, r_pending.problem, r_pending.warning);
	} catch (const std::exception &) {
		// Only memory can run out here; the literal fits the string without allocating.
		r_pending.image = nullptr;
		r_pending.problem = "out of memory";
	}
	r_pending.bytes = std::string();
}

// Reads and checks p_name's file; false (after its log line) when there is nothing to decode.
bool prepare(Pending &r_pending, std::uint64_t p_budgetLeft, std::uint64_t &r_needed) {
	r_pending.path = FilePaths::getInstance().fullPathFor(r_pending.name);
	if (r_pending.path.empty()) {
		if (FilePaths::isBareName(r_pending.name)) {
			log::warn(tag, "picture '", r_pending.name, "' not found in the search paths; showing a placeholder");
		}
		return false;
	}
	if (!readPicture(r_pending.path, p_budgetLeft, r_pending.bytes, r_needed, r_pending.problem)) {
		log::warn(tag, "picture '", r_pending.path.string(), "' could not be decoded (", r_pending.problem,
				"); showing a placeholder");
		return false;
	}
	return true;
}

// The decoded picture, or the placeholder after a log line.
backend::Image *finish(Pending &r_pending, bool &r_placeholder) {
	if (r_pending.image && !r_pending.warning.empty()) {
		log::warn(tag, "picture '", r_pending.path.string(), "' decoded with a complaint (", r_pending.warning, ")");
	}
	if (!r_pending.image) {
		log::warn(tag, "picture '", r_pending.path.string(), "' could not be decoded (", r_pending.problem,
				"); showing a placeholder");
	}
	r_placeholder = r_pending.image == nullptr;
	return r_pending.image ? r_pending.image : backend::createPlaceholderImage();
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
	Pending pending(std::string{p_name});
	std::uint64_t needed = 0;
	bool placeholder = true;
	backend::Image *image = nullptr;
	if (prepare(pending, budgetLeft(budget_, 0), needed)) {
		decode(pending);
		image = finish(pending, placeholder);
	} else {
		image = backend::createPlaceholderImage();
	}
	return insert(std::move(pending.name), image, placeholder);
}

void TextureCache::addImages(std::span<const char *const> p_names) {
	// Read and checked here, one after another, so the budget counts every picture before the
	// decoders start; decoded on a few threads; inserted here again, in order.
	std::vector<Pending> pending;
	std::uint64_t reserved = 0;
	for (const char *name : p_names) {
		if (textures_.find(name) != textures_.end() ||
				std::any_of(pending.begin(), pending.end(), [&](const Pending &p_other) { return p_other.name == name; })) {
			continue;
		}
		Pending picture(name);
		std::uint64_t needed = 0;
		if (prepare(picture, budgetLeft(budget_, reserved), needed)) {
			reserved += needed;
			pending.push_back(std::move(picture));
		} else {
			insert(std::move(picture.name), backend::createPlaceholderImage(), true);
		}
	}
	const size_t threads = std::min<size_t>({kDecodeThreads, std::max(1u, std::thread::hardware_concurrency()), pending.size()});
	std::atomic<size_t> next{0};
	auto work = [&] {
		for (size_t i = next++; i < pending.size(); i = next++) {
			decode(pending[i]);
		}
	};
	// A thread that cannot be made (a process limit, no memory for its stack) leaves its share
	// to the others and to this one, which decodes whatever is left.
	std::vector<std::thread> helpers;
	try {
		helpers.reserve(threads);
		for (size_t i = 1; i < threads; ++i) {
			helpers.emplace_back([&] {
				if (backend::readyDecodingThread()) {
					work();
				}
				backend::endDecodingThread();
			});
		}
	} catch (const std::exception &failure) {
		log::debug(tag, "decoding on ", helpers.size() + 1, " of ", threads, " threads (", failure.what(), ")");
	}
	work();
	for (std::thread &helper : helpers) {
		helper.join();
	}
	for (Pending &picture : pending) {
		bool placeholder = true;
		backend::Image *image = finish(picture, placeholder);
		insert(std::move(picture.name), image, placeholder);
	}
}

RefPtr<Texture> TextureCache::insert(std::string p_name, backend::Image *p_image, bool p_placeholder) {
	RefPtr<Texture> texture(new Texture(p_name, p_image, p_placeholder));
	textures_.emplace(std::move(p_name), texture);
	return texture;
}

Texture *TextureCache::getTextureForKey(std::string_view p_name) const {
	auto found = textures_.find(p_name);
	return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::remove(std::string_view p_name) {
	if (auto found = textures_.find(p_name); found != textures_.end()) {
		textures_.erase(found);
	}
}

void TextureCache::removeAll() { textures_.clear(); }

} // namespace engine
