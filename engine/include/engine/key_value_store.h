// The game's persistent settings and saved game: typed values (int, bool, float, double) by
// string key, kept in memory and written to one JSON file in the data directory. The process-wide
// store (getInstance) lives until static destruction and flushes then; the application opens it
// on the data directory at start-up, the director calls endOfFrame() after every frame and flush()
// when the game goes to the background or ends. Other instances (tests, tools) flush when they die.
// Not thread-safe: use it from the main thread only. No function throws; bad files and failing
// disks are answered with a log line and a safe state.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ValueType { Int, Bool, Float, Double };

class KeyValueStore {
public:
	// Files larger than this are refused unread; a store a game writes is a few kilobytes.
	static constexpr std::uintmax_t maxFileBytes = 4u * 1024u * 1024u;
	static constexpr const char *fileName = "store.json";

	// Empty and not bound to a directory: values live in memory only until open().
	KeyValueStore();
	// Writes what is unsaved, like flush().
	~KeyValueStore();
	KeyValueStore(const KeyValueStore &) = delete;
	KeyValueStore &operator=(const KeyValueStore &) = delete;

	static KeyValueStore &getInstance();

	// Binds the store to p_directory (created if missing) and replaces the values in memory by
	// those of its file. Unsaved changes go to the previously bound directory first. A file that
	// cannot be read as a store is moved aside (renamed, never deleted) with one log line naming
	// both paths, and the store starts empty.
	void open(const std::filesystem::path &p_directory);
	// p_override if not empty, else $XDG_DATA_HOME/zestorama, else ~/.local/share/zestorama.
	static std::filesystem::path defaultDirectory(const std::filesystem::path &p_override = {});

	// An absent key reads 0 / false. A value of another type converts: numbers truncate toward
	// zero and clamp to the target's range, NaN reads 0 (and false), bool is "non-zero".
	int getInteger(std::string_view p_key) const;
	bool getBool(std::string_view p_key) const;
	float getFloat(std::string_view p_key) const;
	double getDouble(std::string_view p_key) const;

	// A write replaces value and type. Writing the value and type a key already holds is not a
	// change. Keys are UTF-8; a key that is not valid UTF-8 is refused with a log line.
	void setInteger(std::string_view p_key, int p_value);
	void setBool(std::string_view p_key, bool p_value);
	void setFloat(std::string_view p_key, float p_value);
	void setDouble(std::string_view p_key, double p_value);

	// Writes now if anything changed since the last successful write (even while backing off).
	void flush();
	// Once per frame: writes if anything changed. After a failed write it tries again only about
	// once a second. With nothing changed it does nothing and allocates nothing.
	void endOfFrame();
	bool hasUnsavedChanges() const;

	std::optional<ValueType> typeOf(std::string_view p_key) const;
	// Every key in key order: {"key": {"type": "int", "value": 1}, ...}, the text the file holds.
	std::string toJson() const;
	// Empty while not opened.
	std::filesystem::path filePath() const;
	// Removes every key; counts as a change, so the next write leaves an empty file.
	void clear();

private:
	// Every value fits a double exactly (int is 32-bit, float widens losslessly); the type says
	// how it was written, and so how it is saved and converted.
	struct Value {
		ValueType type;
		double number;
	};
	using Values = std::map<std::string, Value, std::less<>>;

	void set(std::string_view p_key, ValueType p_type, double p_number);
	const Value *find(std::string_view p_key) const;
	void load();
	// Renames the unreadable file aside; logs a success always, a failure only when asked.
	bool moveAside(std::string_view p_reason, bool p_logFailure);
	// May throw (allocation); callers turn that into a logged failure.
	std::string serialize() const;
	bool write();

	Values values_;
	std::filesystem::path directory_;
	std::filesystem::path filePath_;
	bool unsaved_ = false;
	// A bad file could not be renamed at open: it must be moved before anything overwrites it.
	bool badFilePending_ = false;
	bool writeFailing_ = false;
	std::chrono::steady_clock::time_point nextRetry_{};
};

} // namespace engine
