// Any bytes as the store file: opening must never crash or throw (an unreadable file is moved
// aside), every key that loads reads through every getter, and what loaded survives a write and a
// second load unchanged.
#include "engine/file_system.h"
#include "engine/key_value_store.h"
#include "engine/log.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path g_directory;

// Syncing to the disk is what durability needs, not what parsing does; skipped, it no longer
// takes most of the fuzzing time.
class UnsyncedFileSystem : public engine::FileSystem {
public:
	int fsync(int) override { return 0; }
};

UnsyncedFileSystem g_fileSystem;

void removeDirectory() {
	std::error_code ignored;
	fs::remove_all(g_directory, ignored);
}

const fs::path &workDirectory() {
	if (g_directory.empty()) {
		std::string pattern = (fs::temp_directory_path() / "kvstore-fuzz-XXXXXX").string();
		if (::mkdtemp(pattern.data()) == nullptr) {
			std::abort();
		}
		g_directory = pattern;
		std::atexit(removeDirectory);
		// Every unreadable input logs a line; a fuzzing run would drown in them.
		engine::setLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
	}
	return g_directory;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *p_data, std::size_t p_size) {
	const fs::path &directory = workDirectory();
	// Moved-aside files of earlier inputs would pile up and slow every open.
	for (const auto &entry : fs::directory_iterator(directory)) {
		fs::remove_all(entry.path());
	}
	{
		std::ofstream file(directory / engine::KeyValueStore::fileName, std::ios::binary);
		file.write(reinterpret_cast<const char *>(p_data), std::streamsize(p_size));
	}

	engine::KeyValueStore store;
	store.setFileSystem(&g_fileSystem);
	store.open(directory);
	const nlohmann::json loaded = nlohmann::json::parse(store.toJson(), nullptr, false);
	if (loaded.is_discarded() || !loaded.is_object()) {
		__builtin_trap();
	}
	double sum = 0;
	for (const auto &[key, entry] : loaded.items()) {
		if (!store.typeOf(key)) {
			__builtin_trap();
		}
		sum += double(store.getInteger(key)) + double(store.getBool(key)) + double(store.getFloat(key)) + store.getDouble(key);
	}
	// Keeps the reads from being optimised away.
	if (sum == 1.5e308) {
		std::abort();
	}

	store.setInteger("fuzz-written", 1);
	store.flush();
	if (store.hasUnsavedChanges()) {
		__builtin_trap();
	}
	engine::KeyValueStore reloaded;
	reloaded.setFileSystem(&g_fileSystem);
	reloaded.open(directory);
	if (reloaded.toJson() != store.toJson()) {
		__builtin_trap();
	}
	return 0;
}
