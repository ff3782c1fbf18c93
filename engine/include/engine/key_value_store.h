// The game's persistent settings and saved game: typed values (int, bool, float, double) by
// string key, kept in memory and written to one JSON file in the data directory. The process-wide
// store (getInstance) lives until static destruction and flushes then; the platform opens it on
// the data directory at start-up, the director calls beginFrame() and endOfFrame() around every
// frame, and the platform calls flushNow() when the game goes to the background or ends. Other
// instances (tests, tools) flush when they die.
//
// A frame's writes reach the disk together: a flush() asked for while a frame runs (a day's save
// is several) is written once, at endOfFrame(), so the file always holds whole saves. While the
// store is open it holds a lock on its directory, so a second game on the same directory is
// refused at open() and touches nothing there.
//
// Not thread-safe: use it from the main thread only. No function throws; bad files and failing
// disks are answered with a log line and a safe state.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ValueType { Int, Bool, Float, Double };

class DirectoryLock;
class FileSystem;

class KeyValueStore {
public:
	// Files larger than this are refused unread, and a save that would be larger is refused (the
	// last file stays), so the store never writes what it would not read back. A store a game
	// writes is a few kilobytes.
	static constexpr std::uintmax_t maxFileBytes = 4u * 1024u * 1024u;
	static constexpr const char *fileName = "store.json";
	// Beside the store file; locked while a store has the directory open.
	static constexpr const char *lockFileName = "store.lock";

	// Empty and not bound to a directory: values live in memory only until open().
	KeyValueStore();
	// Writes what is unsaved, like flush().
	~KeyValueStore();
	KeyValueStore(const KeyValueStore &) = delete;
	KeyValueStore &operator=(const KeyValueStore &) = delete;

	static KeyValueStore &getInstance();

	// Every call the store makes on the disk goes through p_fileSystem (null: the operating
	// system's), which must outlive the store. Set it before open().
	void setFileSystem(FileSystem *p_fileSystem);

	// Binds the store to p_directory (created if missing), locks it, and replaces the values in
	// memory by those of its file. Unsaved changes go to the previously bound directory first. A
	// file that is damaged (not a store, not a plain file, too large) is moved aside (renamed,
	// never deleted) with one log line naming both, and the store starts empty. Temporary files
	// that a killed save left are removed. A store file that is a link is read and saved through
	// it. Returns false, with one log line, when the directory cannot be this game's: it cannot be
	// made, another process has it open, its lock cannot be taken, or its file cannot be read
	// (permissions, an I/O error), which is kept untouched. The store is then bound to nothing and
	// touches nothing there.
	bool open(const std::filesystem::path &p_directory);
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

	// Outside a frame: writes now if anything changed since the last successful write (even while
	// backing off). Inside one: the write waits for endOfFrame(), so that the several flushes of
	// one save reach the disk as one file.
	void flush();
	// Writes now if anything changed, inside a frame too (going to the background, ending).
	void flushNow();
	// A frame starts: flush() waits for endOfFrame() from here on.
	void beginFrame();
	// The frame ends: writes if anything changed. After a failed write it tries again only about
	// once a second, unless a flush was asked for in the frame. With nothing changed it does
	// nothing and allocates nothing.
	void endOfFrame();
	bool isInFrame() const { return inFrame_; }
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
	// False, with r_problem, when the file is there but the system cannot read it.
	bool load(std::string &r_problem);
	// Renames the damaged file aside; logs a success always, a failure only when asked.
	bool moveAside(std::string_view p_reason, bool p_logFailure);
	bool saveTarget(std::filesystem::path &r_target, std::string &r_problem) const;
	// Moved-aside names tried in one second before giving up (store.json.bad-STAMP-N).
	static constexpr int kMaxAsideNames = 100;
	// May throw (allocation); callers turn that into a logged failure.
	std::string serialize() const;
	bool write();

	Values values_;
	FileSystem *fileSystem_;
	std::shared_ptr<DirectoryLock> lock_;
	std::filesystem::path directory_;
	std::filesystem::path filePath_;
	bool unsaved_ = false;
	// A bad file could not be renamed at open: it must be moved before anything overwrites it.
	bool badFilePending_ = false;
	bool writeFailing_ = false;
	bool inFrame_ = false;
	// flush() was asked for inside the running frame.
	bool flushPending_ = false;
	std::chrono::steady_clock::time_point nextRetry_{};
};

} // namespace engine
