/*
 * Tests KeyValueStore against real folders on disk: typed reads and writes, the JSON file,
 * locking, crash safety, and recovery from damaged files and failing writes. A typical test writes
 * through one store and then opens another on the same directory, so what it reads back came from
 * the file and not from memory. The fixture supplies a private folder and gathers the store's log
 * lines in lines_, so a test can check what was reported as well as what was saved. Checks that
 * change uid, limits or alarms run in forked children that return their failures as text, and
 * whole "games" are forked to be killed with SIGKILL. RecordingFileSystem stands between some
 * stores and the disk, both to inject errors and to show the order of calls.
 */
#include "engine/key_value_store.h"

#include "engine/log.h"
#include "support/recording_file_system.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using engine::KeyValueStore;
using engine::LogLevel;
using engine::ValueType;
namespace fs = std::filesystem;

// Held as double; the float cases convert them with float(nan) and float(inf), which stay NaN and
// infinite.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Opens at the end so that tellg() gives the size, then rewinds and reads everything in one go. A
// file that cannot be opened gives an empty string, the same as an empty file, so a caller for
// whom the difference matters has to check for it.
std::string readFile(const fs::path &p_path) {
	std::ifstream in(p_path, std::ios::binary | std::ios::ate);
	std::string text(in ? size_t(in.tellg()) : 0, '\0');
	in.seekg(0);
	in.read(text.data(), std::streamsize(text.size()));
	return text;
}

// The parent folder must exist, since an open that fails is not reported here. The stream closes
// on return, so the text can be read back or opened by a store right afterwards.
void writeFile(const fs::path &p_path, const std::string &p_text) {
	std::ofstream out(p_path, std::ios::binary | std::ios::trunc);
	out << p_text;
}

// The files in p_directory whose names start with the store file's name and p_suffix.
std::vector<fs::path> storeFilesEndingIn(const fs::path &p_directory, const std::string &p_suffix) {
	std::vector<fs::path> found;
	// Throws when p_directory does not exist, so callers use it only once the folder has been
	// made.
	for (const auto &entry : fs::directory_iterator(p_directory)) {
		// Compares the start of the name, so anything may follow the suffix: with ".tmp" it finds
		// store.json.tmp and store.json.tmp.a1b2c3, but store.json.tmpfile as well.
		if (entry.path().filename().string().starts_with(std::string(KeyValueStore::fileName) + p_suffix)) {
			found.push_back(entry.path());
		}
	}
	return found;
}

// A folder under p_base whose path is p_length bytes long, made in steps the system takes.
fs::path folderOfLength(const fs::path &p_base, size_t p_length) {
	fs::path path = p_base;
	// Each round adds 201 bytes, a separator and 200 letters, and runs only while more than 202
	// are missing, so at least 2 remain for the last part. From a 30-byte base to 4075, 4045 are
	// missing; 20 rounds leave 25, which become a separator and 24 letters. p_length must exceed
	// the base's length by at least 2, because the subtraction is unsigned and would wrap.
	while (p_length - path.native().size() > 202) {
		path /= std::string(200, 'd');
	}
	path /= std::string(p_length - path.native().size() - 1, 'e');
	fs::create_directories(path);
	return path;
}

std::vector<fs::path> movedAsideFiles(const fs::path &p_directory) { return storeFilesEndingIn(p_directory, ".bad-"); }

// What writes left beside the store file: its temporary files, whatever their name.
std::vector<fs::path> temporaryFiles(const fs::path &p_directory) { return storeFilesEndingIn(p_directory, ".tmp"); }

// Overloaded by type so that sameNumber() compares a float through 32 bits and a double through
// 64, without widening either one first.
std::uint32_t bitsOf(float p_value) { return std::bit_cast<std::uint32_t>(p_value); }
std::uint64_t bitsOf(double p_value) { return std::bit_cast<std::uint64_t>(p_value); }

// NaN equals NaN, and 0.0 differs from -0.0: a value must come back exactly.
template <typename Number>
bool sameNumber(Number p_a, Number p_b) {
	// NaNs are matched by isnan() and not by their bits, because the file stores just the word
	// "nan" and the payload bits of the original need not come back. Other values compare by bits,
	// as == would take 0.0 and -0.0 for the same.
	return (std::isnan(p_a) && std::isnan(p_b)) || bitsOf(p_a) == bitsOf(p_b);
}

// Runs p_body in a forked child and returns what it returned: "" for success, a failure to
// report, or "skip: why". For checks that change the process (uid, resource limits) or must die.
std::string runInChild(const std::function<std::string()> &p_body) {
	// Carries the child's result back. Memory is not shared after fork(), so whatever the body
	// changes in the fixture, and any gtest failure it records, stays in the child; p_body has to
	// return its failures as text.
	int channel[2];
	if (::pipe(channel) != 0) {
		return "pipe() failed";
	}
	pid_t child = ::fork();
	if (child == 0) {
		::close(channel[0]);
		std::string result;
		// An exception must not leave this block: it would unwind into the test framework inside
		// the child, which would then go on as a second test run.
		try {
			result = p_body();
		} catch (const std::exception &failure) {
			result = std::string("the check threw: ") + failure.what();
		}
		// The parent reads while the child writes, so a result larger than the pipe's buffer still
		// gets through. The child then leaves by _exit(), which runs no exit handlers or
		// destructors and does not flush output buffers copied from the parent.
		ssize_t ignored = ::write(channel[1], result.data(), result.size());
		(void)ignored;
		::_exit(0);
	}
	::close(channel[1]);
	std::string result;
	char buffer[512];
	ssize_t got;
	// Reads until end of file, which comes when the child has exited. That works only because the
	// parent closed its own write end above; with it open, read() would wait forever.
	while ((got = ::read(channel[0], buffer, sizeof(buffer))) > 0) {
		result.append(buffer, size_t(got));
	}
	::close(channel[0]);
	// Waiting comes after the reading: a child blocked on a full pipe could never exit if the
	// parent waited for it first.
	int status = 0;
	::waitpid(child, &status, 0);
	// A child ended by a signal fails the check even if it sent no text. One stopped by its
	// alarm(), for example, is reported with status 14, the number of SIGALRM.
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		return "the child process did not exit cleanly (status " + std::to_string(status) + ")";
	}
	return result;
}

// Forks a game: a child process that opens a store on p_directory, runs p_body (which calls
// p_ready when the parent may go on), then waits to be killed. Returns its pid once it is ready,
// or -1 when it died before; killGame() ends it with SIGKILL, as a crash or a power cut would.
pid_t startGame(const fs::path &p_directory, const std::function<void(KeyValueStore &, const std::function<void()> &)> &p_body) {
	int ready[2];
	if (::pipe(ready) != 0) {
		return -1;
	}
	pid_t game = ::fork();
	if (game == 0) {
		// Drops the child's log lines. The inherited sink would add them to the child's copy of
		// the fixture, where nobody looks.
		engine::setLogSink([](LogLevel, std::string_view, std::string_view) {});
		KeyValueStore store;
		store.open(p_directory);
		// The store lives on this child's stack and is never destroyed: the process ends by
		// SIGKILL or by _exit(). So nothing is saved by a destructor, and the disk holds just what
		// p_body had written.
		p_body(store, [&] {
			ssize_t ignored = ::write(ready[1], "!", 1);
			(void)ignored;
		});
		::pause();
		::_exit(0);
	}
	char byte = 0;
	const bool started = game > 0 && ::read(ready[0], &byte, 1) == 1;
	::close(ready[0]);
	::close(ready[1]);
	if (game > 0 && !started) {
		::waitpid(game, nullptr, 0);
	}
	return started ? game : -1;
}

// SIGKILL cannot be caught, so the game gets no chance to save or clean up. Waiting for it also
// means that its files are closed and its lock is gone when this returns, so the caller can open
// the directory at once. p_game must be a real pid, because kill() with -1 signals every process
// it may; callers assert that it is above 0 first.
void killGame(pid_t p_game) {
	::kill(p_game, SIGKILL);
	::waitpid(p_game, nullptr, 0);
}

// For a forked child: makes p_directory refuse writes, also as root, who ignores permissions, by
// acting as an unprivileged uid while keeping root as the saved uid to come back to.
std::string makeReadOnly(const fs::path &p_directory) {
	// The mode is changed before the uid, since the unprivileged user could no longer change a
	// folder that root owns.
	fs::permissions(p_directory, fs::perms(0555));
	// The arguments are the real, effective and saved uid, and -1 leaves one unchanged. An
	// ordinary user skips this step, because the mode alone already stops that user's writes.
	if (::geteuid() == 0 && ::setresuid(-1, 65534, 0) != 0) {
		return "skip: cannot switch to an unprivileged uid";
	}
	return {};
}

void makeWritable(const fs::path &p_directory) {
	// Looks at the real uid, which makeReadOnly() left at 0, because the effective one is 65534 by
	// now. Root has to be back before the permissions below can be changed.
	if (::getuid() == 0 && ::setresuid(-1, 0, -1) != 0) {
		ADD_FAILURE() << "cannot switch back to root";
	}
	fs::permissions(p_directory, fs::perms(0755));
}

// Gives each test a folder of its own. SetUp() names directory_ but does not create it, so a test
// that puts files there before open() makes it first. Folders a test places beside it, such as
// "other" or "elsewhere", share its parent and are removed with it.
class KeyValueStoreTest : public ::testing::Test {
protected:
	void SetUp() override {
		// mkdtemp() replaces the six X in place, so the pattern has to be a writable string, and
		// afterwards it holds the path that was made.
		std::string pattern = (fs::path(::testing::TempDir()) / "kvstore-XXXXXX").string();
		ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
		// Searchable by everyone, so a check that drops to another uid can still reach it.
		fs::permissions(pattern, fs::perms(0755));
		// The name "data" is relied on by the test of failing disk calls, which uses it to pick
		// out the calls made on the directory itself.
		directory_ = fs::path(pattern) / "data";
		// The sink captures this fixture, so TearDown() has to put the previous one back before
		// the fixture is destroyed.
		previousSink_ = engine::setLogSink([this](LogLevel p_level, std::string_view, std::string_view p_message) {
			lines_.push_back({p_level, std::string(p_message)});
		});
	}

	void TearDown() override {
		engine::setLogSink(previousSink_);
		std::error_code ignored;
		// A test that stopped early may have left the folder without write permission, which would
		// block the removal below. Both calls take an error_code because the folder may not exist
		// at all, and that must not throw.
		fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
		fs::remove_all(directory_.parent_path(), ignored);
	}

	fs::path storeFile() const { return directory_ / KeyValueStore::fileName; }

	// After a save that failed: p_key still reads p_value but is unsaved, the disk holds
	// p_fileOnDisk, no temporary file is left, and one line gives p_reason.
	void expectFailedSave(const KeyValueStore &p_store, const char *p_key, int p_value, const std::string &p_fileOnDisk,
			const std::string &p_reason) {
		EXPECT_TRUE(p_store.hasUnsavedChanges());
		EXPECT_EQ(p_store.getInteger(p_key), p_value);
		EXPECT_EQ(readFile(storeFile()), p_fileOnDisk);
		EXPECT_TRUE(temporaryFiles(directory_).empty());
		// Asserted, since the next line reads lines_[0]. The exact count also shows that repeated
		// attempts do not log again, so a caller has to clear lines_ after its setup and before
		// the failing save.
		ASSERT_EQ(countLines(LogLevel::Warning), 1u);
		EXPECT_NE(lines_[0].message.find(p_reason), std::string::npos) << lines_[0].message;
	}

	// The store saves now, and a fresh store reads p_key back as p_value.
	void expectSavesAgain(KeyValueStore &p_store, const char *p_key, int p_value) {
		p_store.flush();
		EXPECT_FALSE(p_store.hasUnsavedChanges());
		// Opens while p_store still holds the directory, which works because stores of one process
		// share it.
		KeyValueStore reader;
		reader.open(directory_);
		EXPECT_EQ(reader.getInteger(p_key), p_value);
	}

	// Depends on LogLevel being ordered by severity: counting from Warning takes in anything
	// graver, and a count of 0 from Info means that nothing at Info or above was logged.
	size_t countLines(LogLevel p_atLeast) const {
		size_t count = 0;
		for (const auto &line : lines_) {
			count += line.level >= p_atLeast ? 1 : 0;
		}
		return count;
	}

	struct Line {
		LogLevel level;
		std::string message;
	};
	fs::path directory_;
	std::vector<Line> lines_;
	engine::LogSink previousSink_;
};

TEST_F(KeyValueStoreTest, AbsentKeysReadAsZeroAndAnUnopenedStoreKeepsValuesInMemory) {
	KeyValueStore store;
	EXPECT_EQ(store.getInteger("missing"), 0);
	EXPECT_FALSE(store.getBool("missing"));
	EXPECT_EQ(store.getFloat("missing"), 0.0f);
	EXPECT_EQ(store.getDouble("missing"), 0.0);
	// The getters cannot tell an absent key from one that holds 0 or false; typeOf() can, and
	// later tests use it for that.
	EXPECT_EQ(store.typeOf("missing"), std::nullopt);
	EXPECT_TRUE(store.filePath().empty());
	EXPECT_FALSE(store.hasUnsavedChanges());

	store.setInteger("coins", 5);
	store.flush();
	store.endOfFrame();
	EXPECT_EQ(store.getInteger("coins"), 5);
	EXPECT_TRUE(store.hasUnsavedChanges()) << "nothing was written, so the change is still unsaved";
	EXPECT_EQ(countLines(LogLevel::Warning), 0u);
}

TEST_F(KeyValueStoreTest, AWriteReplacesValueAndType) {
	KeyValueStore store;
	store.setInteger("price", 7);
	EXPECT_EQ(store.typeOf("price"), ValueType::Int);
	store.setDouble("price", 2.75);
	EXPECT_EQ(store.typeOf("price"), ValueType::Double);
	EXPECT_EQ(store.getDouble("price"), 2.75);
	// Reading as an integer converts a copy: 2.75 gives 2 here, while the stored value stays a
	// double.
	EXPECT_EQ(store.getInteger("price"), 2);
	store.setBool("price", false);
	EXPECT_EQ(store.typeOf("price"), ValueType::Bool);
	// Writing false leaves nothing of the earlier 2.75 behind, so the number read back comes from
	// the bool.
	EXPECT_EQ(store.getDouble("price"), 0.0);
	store.setFloat("price", 1.5f);
	EXPECT_EQ(store.typeOf("price"), ValueType::Float);
	EXPECT_EQ(store.getFloat("price"), 1.5f);
}

TEST_F(KeyValueStoreTest, ReadsOfAnotherTypeTruncateClampAndTreatNanAsZero) {
	// One value is written under "k", and the other four members say what each getter must make of
	// it.
	struct Case {
		const char *name;
		std::function<void(KeyValueStore &)> write;
		int asInteger;
		bool asBool;
		float asFloat;
		double asDouble;
	};
	// Finite doubles beyond the range of float clamp to the largest float, so 1e300 reads as
	// FLT_MAX and not as infinity. An infinite double, in contrast, stays infinite when read as
	// float.
	const float floatMax = FLT_MAX;
	// Integers truncate toward zero, so -2.9 gives -2, and values out of range clamp to INT_MIN or
	// INT_MAX. The bool is judged on the stored number and not on its integer reading: 0.5 reads
	// as 0 but as true. NaN reads as 0 and false. The int 16777217, 2^24 + 1, has no exact float
	// and reads as 16777216, while the double keeps it.
	const Case cases[] = {
		{"huge double", [](KeyValueStore &s) { s.setDouble("k", 1e300); }, INT_MAX, true, floatMax, 1e300},
		{"huge negative double", [](KeyValueStore &s) { s.setDouble("k", -1e300); }, INT_MIN, true, -floatMax, -1e300},
		{"NaN double", [](KeyValueStore &s) { s.setDouble("k", nan); }, 0, false, float(nan), nan},
		{"infinite double", [](KeyValueStore &s) { s.setDouble("k", -inf); }, INT_MIN, true, float(-inf), -inf},
		{"positive fraction", [](KeyValueStore &s) { s.setDouble("k", 2.9); }, 2, true, 2.9f, 2.9},
		{"negative fraction", [](KeyValueStore &s) { s.setDouble("k", -2.9); }, -2, true, -2.9f, -2.9},
		{"half", [](KeyValueStore &s) { s.setDouble("k", 0.5); }, 0, true, 0.5f, 0.5},
		{"negative zero", [](KeyValueStore &s) { s.setDouble("k", -0.0); }, 0, false, -0.0f, -0.0},
		{"just above INT_MAX", [](KeyValueStore &s) { s.setDouble("k", 2147483647.9); }, INT_MAX, true,
				2147483648.0f, 2147483647.9},
		{"just below INT_MIN", [](KeyValueStore &s) { s.setDouble("k", -2147483648.9); }, INT_MIN, true,
				-2147483648.0f, -2147483648.9},
		{"float", [](KeyValueStore &s) { s.setFloat("k", -3.75f); }, -3, true, -3.75f, -3.75},
		{"NaN float", [](KeyValueStore &s) { s.setFloat("k", float(nan)); }, 0, false, float(nan), nan},
		{"int past float precision", [](KeyValueStore &s) { s.setInteger("k", 16777217); }, 16777217, true,
				16777216.0f, 16777217.0},
		{"smallest int", [](KeyValueStore &s) { s.setInteger("k", INT_MIN); }, INT_MIN, true, -2147483648.0f,
				-2147483648.0},
		{"zero int", [](KeyValueStore &s) { s.setInteger("k", 0); }, 0, false, 0.0f, 0.0},
		{"true", [](KeyValueStore &s) { s.setBool("k", true); }, 1, true, 1.0f, 1.0},
		{"false", [](KeyValueStore &s) { s.setBool("k", false); }, 0, false, 0.0f, 0.0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		KeyValueStore store;
		c.write(store);
		EXPECT_EQ(store.getInteger("k"), c.asInteger);
		EXPECT_EQ(store.getBool("k"), c.asBool);
		// Plain equality would fail for the NaN cases and would let 0.0 pass where -0.0 is
		// expected.
		EXPECT_TRUE(sameNumber(store.getFloat("k"), c.asFloat)) << store.getFloat("k");
		EXPECT_TRUE(sameNumber(store.getDouble("k"), c.asDouble)) << store.getDouble("k");
	}
}

TEST_F(KeyValueStoreTest, AChangeReachesTheDiskAtEndOfFrameAndNothingElseDoes) {
	KeyValueStore store;
	store.open(directory_);
	EXPECT_EQ(store.filePath(), storeFile());
	store.setInteger("day", 3);
	EXPECT_TRUE(store.hasUnsavedChanges());
	EXPECT_FALSE(fs::exists(storeFile())) << "writes wait for the end of the frame";

	store.endOfFrame();
	EXPECT_FALSE(store.hasUnsavedChanges());
	{
		KeyValueStore reader;
		reader.open(directory_);
		EXPECT_EQ(reader.getInteger("day"), 3);
	}

	// Without a change, neither a frame nor writing the value the key already holds writes.
	fs::remove(storeFile());
	// With the file gone, any write would show by bringing it back, so its absence at the end
	// proves that none of these four calls wrote.
	store.endOfFrame();
	store.setInteger("day", 3);
	store.endOfFrame();
	store.flush();
	EXPECT_FALSE(store.hasUnsavedChanges());
	EXPECT_FALSE(fs::exists(storeFile()));
	EXPECT_EQ(countLines(LogLevel::Info), 0u);
}

TEST_F(KeyValueStoreTest, DestroyingOrReopeningAStoreSavesWhatIsUnsaved) {
	const fs::path other = directory_.parent_path() / "other";
	{
		KeyValueStore store;
		store.open(directory_);
		store.setBool("sound", true);
		// Reopening first saves "sound" into the old directory and then drops it from memory.
		// "day" is set after that, so it belongs to the second directory alone and is saved by the
		// destructor at the end of the block. The reader below checks both folders, and that "day"
		// did not reach the first.
		store.open(other);
		EXPECT_FALSE(store.getBool("sound")) << "open() shows the new directory's values";
		store.setInteger("day", 9);
	}
	KeyValueStore reader;
	reader.open(directory_);
	EXPECT_TRUE(reader.getBool("sound"));
	EXPECT_EQ(reader.typeOf("day"), std::nullopt);
	reader.open(other);
	EXPECT_EQ(reader.getInteger("day"), 9);
}

TEST_F(KeyValueStoreTest, EveryValueSurvivesASaveAndLoadBitForBit) {
	// A value's position becomes part of its key, and the checks on the file's text further down
	// count on it: double11 is nan, double12 is inf, float2 is 0.1f and float11 is -inf. New
	// values belong at the end of each list.
	const std::vector<double> doubles = {0.0, -0.0, 0.1, -1.5, 1e300, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN,
		5e-324, 1.0 / 3.0, nan, inf, -inf};
	const std::vector<float> floats = {0.0f, -0.0f, 0.1f, 1.0f / 3.0f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN,
		16777217.0f, float(nan), float(inf), float(-inf)};
	std::vector<float> randomFloats;
	std::vector<double> randomDoubles;
	// The seed is fixed, so each run tests the same values. Taking raw bit patterns spreads them
	// over the whole range of exponents, down to the subnormal numbers, which a uniform range of
	// values would hardly touch.
	std::mt19937_64 bits(20240601);
	// Runs until there are 2000 finite floats, and the doubles are later indexed by the floats'
	// count, so there must be at least as many of them. One float pattern in 256 is NaN or
	// infinite, but only one double pattern in 2048, so the doubles tend to run ahead; check this
	// when changing the seed or the count.
	while (randomFloats.size() < 2000) {
		float f = std::bit_cast<float>(std::uint32_t(bits()));
		double d = std::bit_cast<double>(std::uint64_t(bits()));
		if (std::isfinite(f)) {
			randomFloats.push_back(f);
		}
		if (std::isfinite(d)) {
			randomDoubles.push_back(d);
		}
	}
	auto key = [](const char *p_kind, size_t p_index) { return std::string(p_kind) + std::to_string(p_index); };
	{
		KeyValueStore store;
		store.open(directory_);
		for (size_t i = 0; i < doubles.size(); ++i) {
			store.setDouble(key("double", i), doubles[i]);
		}
		for (size_t i = 0; i < floats.size(); ++i) {
			store.setFloat(key("float", i), floats[i]);
		}
		for (size_t i = 0; i < randomFloats.size(); ++i) {
			store.setFloat(key("randomFloat", i), randomFloats[i]);
			store.setDouble(key("randomDouble", i), randomDoubles[i]);
		}
		store.setInteger("intMin", INT_MIN);
		store.setInteger("intMax", INT_MAX);
		store.setBool("yes", true);
		store.setBool("no", false);
		store.flush();
		// The file is the output of toJson(), byte for byte. Other tests build on that when they
		// compare the file with toJson() or work out its size from it.
		EXPECT_EQ(readFile(storeFile()), store.toJson());
	}

	KeyValueStore reader;
	reader.open(directory_);
	for (size_t i = 0; i < doubles.size(); ++i) {
		EXPECT_EQ(reader.typeOf(key("double", i)), ValueType::Double);
		EXPECT_TRUE(sameNumber(reader.getDouble(key("double", i)), doubles[i])) << doubles[i];
	}
	for (size_t i = 0; i < floats.size(); ++i) {
		EXPECT_EQ(reader.typeOf(key("float", i)), ValueType::Float);
		EXPECT_TRUE(sameNumber(reader.getFloat(key("float", i)), floats[i])) << floats[i];
	}
	// Counted rather than checked one by one, so that a broken conversion gives one failure and
	// not thousands.
	size_t wrong = 0;
	for (size_t i = 0; i < randomFloats.size(); ++i) {
		wrong += sameNumber(reader.getFloat(key("randomFloat", i)), randomFloats[i]) ? 0 : 1;
		wrong += sameNumber(reader.getDouble(key("randomDouble", i)), randomDoubles[i]) ? 0 : 1;
	}
	EXPECT_EQ(wrong, 0u);
	EXPECT_EQ(reader.getInteger("intMin"), INT_MIN);
	EXPECT_EQ(reader.getInteger("intMax"), INT_MAX);
	EXPECT_EQ(reader.typeOf("yes"), ValueType::Bool);
	EXPECT_TRUE(reader.getBool("yes"));
	EXPECT_FALSE(reader.getBool("no"));
	EXPECT_EQ(countLines(LogLevel::Warning), 0u);

	// The file is plain JSON a person can read: non-finite numbers are words, floats are short.
	nlohmann::json file = nlohmann::json::parse(readFile(storeFile()), nullptr, false);
	// The parse above was told not to throw, so broken JSON shows up as a discarded value and
	// stops the test here.
	ASSERT_FALSE(file.is_discarded());
	EXPECT_EQ(file["double11"], nlohmann::json({{"type", "double"}, {"value", "nan"}}));
	EXPECT_EQ(file["double12"]["value"], "inf");
	EXPECT_EQ(file["float11"]["value"], "-inf");
	// A float is written with the few digits that bring the same float back. Widened to a double
	// first, 0.1f would appear as 0.10000000149011612.
	EXPECT_EQ(file["float2"]["value"].dump(), "0.1");
	EXPECT_EQ(file["intMin"], nlohmann::json({{"type", "int"}, {"value", INT_MIN}}));
	EXPECT_EQ(file["yes"], nlohmann::json({{"type", "bool"}, {"value", true}}));
}

TEST_F(KeyValueStoreTest, ToJsonListsEveryKeyInKeyOrderWithItsTypeName) {
	KeyValueStore store;
	store.setDouble("b", 0.25);
	store.setInteger("a", -4);
	store.setBool("B", true);
	store.setFloat("a2", 2.5f);
	EXPECT_EQ(nlohmann::json::parse(store.toJson()),
			nlohmann::json::parse(R"({"B": {"type": "bool", "value": true}, "a": {"type": "int", "value": -4},
				"a2": {"type": "float", "value": 2.5}, "b": {"type": "double", "value": 0.25}})"));
	std::string text = store.toJson();
	// The comparison above ignores order, because parsed objects are equal however their members
	// were written, so the order is checked in the text. It goes by byte value: "B" comes before
	// "a", since capitals have lower codes.
	EXPECT_LT(text.find("\"B\""), text.find("\"a\""));
	EXPECT_LT(text.find("\"a2\""), text.find("\"b\""));

	store.clear();
	EXPECT_EQ(store.typeOf("a"), std::nullopt);
	EXPECT_EQ(nlohmann::json::parse(store.toJson()), nlohmann::json::object());
	EXPECT_TRUE(store.hasUnsavedChanges());
}

TEST_F(KeyValueStoreTest, KeysAreArbitraryUtf8AndInvalidUtf8KeysAreRefused) {
	// The last key is built with an explicit length of 10, since a plain literal would end at the
	// NUL and store just "nul".
	const std::vector<std::string> keys = {"", "with \"quotes\" and \\ and\nnewline", "Zitrone ätzend",
		"\xE3\x83\xac\xE3\x83\xa2\xE3\x83\xb3", "\xF0\x9F\x8D\x8B lemon", std::string("nul\0inside", 10)};
	// In turn: a byte that UTF-8 never uses, a sequence cut short, NUL encoded in two bytes, the
	// surrogate U+D800, and U+110000, one past the last code point.
	const std::vector<std::string> invalid = {"\xFF", "cut \xE3\x83", "\xC0\x80 overlong", "\xED\xA0\x80 surrogate",
		"\xF4\x90\x80\x80 past U+10FFFF"};
	{
		KeyValueStore store;
		store.open(directory_);
		for (size_t i = 0; i < keys.size(); ++i) {
			// Values start at 1, so that a lost key, which reads as 0, cannot pass for the first
			// one.
			store.setInteger(keys[i], int(i) + 1);
		}
		for (const std::string &key : invalid) {
			store.setInteger(key, 99);
			EXPECT_EQ(store.typeOf(key), std::nullopt);
		}
		// Each refused key gives a warning of its own, and the flush that follows shows that
		// refusals do not hold up the save of the good keys.
		EXPECT_EQ(countLines(LogLevel::Warning), invalid.size());
		store.flush();
		EXPECT_FALSE(store.hasUnsavedChanges());
	}
	KeyValueStore reader;
	reader.open(directory_);
	for (size_t i = 0; i < keys.size(); ++i) {
		EXPECT_EQ(reader.getInteger(keys[i]), int(i) + 1) << i;
	}
	// The total shows that no two keys were merged and that no refused key got into the file.
	EXPECT_EQ(nlohmann::json::parse(reader.toJson()).size(), keys.size());
}

TEST_F(KeyValueStoreTest, ADamagedFileIsMovedAsideWithItsContentAndTheStoreStartsEmpty) {
	const std::string valid = R"({"day": {"type": "int", "value": 4}, "cash": {"type": "double", "value": 12.5}})";
	std::string binary;
	std::mt19937 bytes(7);
	for (int i = 0; i < 4096; ++i) {
		binary += char(bytes());
	}
	// A file is its text with `spaces` blanks after the first character, streamed in and out, so
	// that the 50 MB case never sits in memory (that would slow every later fork in this process).
	struct Case {
		const char *name;
		std::string text;
		std::uintmax_t spaces = 0;
	};
	const std::string blanks(1 << 20, ' ');
	auto writeCase = [&](const Case &p_case) {
		std::ofstream out(storeFile(), std::ios::binary | std::ios::trunc);
		out << p_case.text.substr(0, 1);
		// Writes the blanks in blocks of at most 1 MiB, so the 50 MB case takes 50 rounds and the
		// other cases none.
		for (std::uintmax_t left = p_case.spaces; left > 0; left -= std::min<std::uintmax_t>(left, blanks.size())) {
			out.write(blanks.data(), std::streamsize(std::min<std::uintmax_t>(left, blanks.size())));
		}
		// The min() is for the empty case: substr(1) on an empty string would throw.
		out << p_case.text.substr(std::min<size_t>(1, p_case.text.size()));
	};
	// Reads the file back in the three parts writeCase() wrote, namely the first character, the
	// blanks and the rest, and so compares 50 MB while holding one block at a time.
	auto holdsCase = [&](const fs::path &p_path, const Case &p_case) {
		std::ifstream in(p_path, std::ios::binary);
		std::string head(std::min<size_t>(1, p_case.text.size()), '\0');
		in.read(head.data(), std::streamsize(head.size()));
		std::string chunk(blanks.size(), '\0');
		// The chunk is resized before it is subtracted, so the last round takes off exactly what
		// is left and the unsigned counter ends at 0.
		for (std::uintmax_t left = p_case.spaces; left > 0; left -= chunk.size()) {
			chunk.resize(size_t(std::min<std::uintmax_t>(left, blanks.size())));
			in.read(chunk.data(), std::streamsize(chunk.size()));
			if (!in || std::string_view(chunk) != std::string_view(blanks).substr(0, chunk.size())) {
				return false;
			}
		}
		std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		return bool(in || in.eof()) && head + tail == p_case.text;
	};
	// Many of these are valid JSON that breaks the store's format. One bad entry condemns the
	// whole file: it is moved aside in full, and the entries that would have been readable are not
	// picked out of it.
	const Case cases[] = {
		{"empty", ""},
		{"truncated", valid.substr(0, valid.size() / 2)},
		{"binary", binary},
		{"valid JSON but 50 MB", "{}", 50 * 1024 * 1024},
		{"not valid UTF-8", "{\"\xFF\": {\"type\": \"int\", \"value\": 1}}"},
		{"an array", "[1, 2]"},
		{"a bare value", "{\"day\": 4}"},
		{"an unknown type", R"({"day": {"type": "long", "value": 4}})"},
		{"a type that is not a string", R"({"day": {"type": 1, "value": 4}})"},
		{"no value", R"({"day": {"type": "int"}})"},
		{"an extra member", R"({"day": {"type": "int", "value": 4, "note": "x"}})"},
		{"a fractional int", R"({"day": {"type": "int", "value": 4.5}})"},
		{"an int past 32 bits", R"({"day": {"type": "int", "value": 2147483648}})"},
		{"a bool as a number", R"({"on": {"type": "bool", "value": 1}})"},
		{"a float out of range", R"({"x": {"type": "float", "value": 1e39}})"},
		{"a word that is no number", R"({"x": {"type": "double", "value": "infinity"}})"},
		{"a null", R"({"x": {"type": "double", "value": null}})"},
		// The JSON reader would stop at the NUL, and the next save would drop what follows it.
		{"a NUL byte after the object", std::string("{}\0{\"day\": {\"type\": \"int\", \"value\": 4}}", 38)},
		{"a NUL byte inside", std::string("{\"day\": {\"type\": \"int\", \"value\": 4}\0}", 38)},
	};
	fs::create_directories(directory_);
	// Collects the moved-aside names over all the cases. The directory is not emptied between
	// them, so each case also checks that the earlier files are still there.
	std::set<fs::path> seen;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		lines_.clear();
		writeCase(c);

		KeyValueStore store;
		store.open(directory_);
		EXPECT_EQ(nlohmann::json::parse(store.toJson()), nlohmann::json::object());
		// Starting empty after a damaged file does not count as a change, so no new file appears
		// until the game sets something.
		EXPECT_FALSE(store.hasUnsavedChanges());
		EXPECT_FALSE(fs::exists(storeFile()));

		// Each case adds one file beside the earlier ones (often in the same second), overwriting none.
		std::vector<fs::path> aside = movedAsideFiles(directory_);
		ASSERT_EQ(aside.size(), seen.size() + 1);
		fs::path added;
		for (const fs::path &path : aside) {
			// insert() reports true only for a path not seen before, and the count asserted above
			// leaves room for exactly one, the file this case added.
			if (seen.insert(path).second) {
				added = path;
			}
		}
		EXPECT_TRUE(holdsCase(added, c)) << "the moved-aside file keeps the original bytes";

		ASSERT_EQ(lines_.size(), 1u);
		EXPECT_NE(lines_[0].message.find(storeFile().string()), std::string::npos) << lines_[0].message;
		EXPECT_NE(lines_[0].message.find(added.string()), std::string::npos) << lines_[0].message;

		store.setInteger("fresh", 1);
		store.flush();
		EXPECT_FALSE(store.hasUnsavedChanges());
		// Checked again after a save, to show that writing the new store file left the moved one
		// as it was.
		EXPECT_TRUE(holdsCase(added, c));
	}
}

TEST_F(KeyValueStoreTest, LeftoverTemporaryFilesAreRemovedAndADirectoryOfTheirNameStopsNoSave) {
	{
		KeyValueStore store;
		store.open(directory_);
		store.setInteger("day", 6);
	}
	// Both forms are covered, the bare .tmp and .tmp. with an ending. They hold JSON cut off in
	// the middle, so reading one in place of the store file would not give day 6.
	const std::vector<fs::path> leftovers = {storeFile().string() + ".tmp", storeFile().string() + ".tmp.a1b2c3",
		storeFile().string() + ".tmp.zz9"};
	for (const fs::path &leftover : leftovers) {
		writeFile(leftover, "{\"day\": {\"type\": \"in");
	}
	// Left alone: not a temporary file of ours, and it may hold a player's files.
	const fs::path strayDirectory = storeFile().string() + ".tmp.dir";
	fs::create_directories(strayDirectory / "inside");
	// Has no dot after ".tmp", so it does not follow the pattern of a temporary file. The
	// temporaryFiles() helper would count this file and the stray directory too, which is why
	// paths are checked one by one here.
	const fs::path unrelated = storeFile().string() + ".tmpfile";
	writeFile(unrelated, "x");

	KeyValueStore store;
	store.open(directory_);
	EXPECT_EQ(store.getInteger("day"), 6);
	for (const fs::path &leftover : leftovers) {
		EXPECT_FALSE(fs::exists(leftover)) << leftover;
	}
	EXPECT_TRUE(fs::exists(strayDirectory / "inside"));
	EXPECT_TRUE(fs::exists(unrelated));
	EXPECT_TRUE(movedAsideFiles(directory_).empty());
	EXPECT_EQ(countLines(LogLevel::Warning), 0u);

	// The name the store once always used, taken by a directory, stops no save.
	fs::create_directories(storeFile().string() + ".tmp");
	for (int day = 7; day < 10; ++day) {
		store.setInteger("day", day);
		expectSavesAgain(store, "day", day);
	}
	EXPECT_EQ(countLines(LogLevel::Warning), 0u);
}

TEST_F(KeyValueStoreTest, EachSaveTakesAFreshTemporaryNameSyncsItBeforeTheRenameAndTheDirectoryAfter) {
	engine::testing::RecordingFileSystem disk;
	KeyValueStore store;
	// Set before open(), so that the store uses it from the start. The disk is declared before the
	// store and so destroyed after it; the store may still write through it while it is being
	// destroyed.
	store.setFileSystem(&disk);
	store.open(directory_);
	std::set<std::string> temporaries;
	for (int day = 1; day <= 3; ++day) {
		disk.calls.clear();
		store.setInteger("day", day);
		store.flush();
		const std::vector<std::string> renames = disk.recorded("rename");
		ASSERT_EQ(renames.size(), 1u) << day;
		// The temporary name differs in each save, so it is taken from the recorded rename and the
		// expected sequence is built around it.
		const std::string temporary = renames[0].substr(std::string("rename ").size());
		temporaries.insert(temporary);
		const std::string directoryName = directory_.filename().string();
		// The order that survives a power cut: the new file's data is on the disk before the rename
		// makes it the store file, and the rename itself before the save is reported done.
		// First it looks whether the store file is a link, to save through it.
		const std::vector<std::string> expected = {"lstat store.json", "open " + temporary, "write " + temporary, "fsync " + temporary,
			"close " + temporary, "rename " + temporary, "open " + directoryName, "fsync " + directoryName,
			"close " + directoryName};
		std::vector<std::string> sequence;
		// One save may need several write calls for its data, so equal write records in a row are
		// folded into one before the comparison.
		for (const std::string &call : disk.recorded()) {
			if (!call.starts_with("write ") || sequence.empty() || sequence.back() != call) {
				sequence.push_back(call);
			}
		}
		EXPECT_EQ(sequence, expected) << day;
	}
	EXPECT_EQ(temporaries.size(), 3u) << "every save takes a name of its own";
}

TEST_F(KeyValueStoreTest, AFailingCallOfTheDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
	struct Case {
		const char *operation;
		int error;
		// Picks the file whose calls fail. ".tmp" stands for the temporary file and "data" for the
		// folder, which keeps the two syncs of one save apart.
		const char *fileFragment;
		bool newFileInPlace; // only the directory sync failed: the rename has happened
	};
	const Case cases[] = {
		{"open", ENOSPC, ".tmp", false},
		{"write", ENOSPC, ".tmp", false},
		{"write", EIO, ".tmp", false},
		{"fsync", EIO, ".tmp", false},
		{"close", EIO, ".tmp", false},
		{"rename", EXDEV, ".tmp", false},
		{"fsync", EIO, "data", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.operation) + " " + c.fileFragment + ": " + std::strerror(c.error));
		// Each case starts from an empty folder, so that the first save below makes the old file
		// that the failing one must preserve.
		fs::remove_all(directory_);
		engine::testing::RecordingFileSystem disk;
		KeyValueStore store;
		store.setFileSystem(&disk);
		store.open(directory_);
		store.setInteger("day", 1);
		store.flush();
		const std::string oldFile = readFile(storeFile());
		lines_.clear();

		disk.fail(c.operation, c.error, c.fileFragment);
		store.setInteger("day", 2);
		store.flush();
		// When only the directory sync fails, the new content is already in place, yet the change
		// still counts as unsaved, because the rename may not survive a power cut. In the other
		// cases the old file has to be there unchanged.
		expectFailedSave(store, "day", 2, c.newFileInPlace ? store.toJson() : oldFile, std::strerror(c.error));
		disk.stopFailing();
		expectSavesAgain(store, "day", 2);
	}
}

TEST_F(KeyValueStoreTest, TheLargestFileTheStoreWritesItReadsBackAndALargerSaveIsRefused) {
	// One key long enough to bring the file to exactly the limit, then one byte more.
	KeyValueStore probe;
	probe.setInteger("k", 1);
	// The size of everything but the key: the JSON for a one-letter key, less that letter. A plain
	// letter takes one byte in the file, so a key of maxFileBytes - overhead letters gives a file
	// of exactly maxFileBytes.
	const size_t overhead = probe.toJson().size() - 1;
	const size_t longestKey = size_t(KeyValueStore::maxFileBytes) - overhead;
	{
		KeyValueStore store;
		store.open(directory_);
		store.setInteger(std::string(longestKey, 'k'), 1);
		store.flush();
		EXPECT_FALSE(store.hasUnsavedChanges());
		EXPECT_EQ(fs::file_size(storeFile()), KeyValueStore::maxFileBytes);
	}
	KeyValueStore store;
	store.open(directory_);
	EXPECT_EQ(store.getInteger(std::string(longestKey, 'k')), 1);
	EXPECT_TRUE(movedAsideFiles(directory_).empty());

	const std::string lastGood = readFile(storeFile());
	lines_.clear();
	// A second entry on top of a file that is already at the limit, so this save is too large
	// whatever its exact length.
	store.setInteger("x", 2);
	store.flush();
	// Further frames must not log the refusal again; expectFailedSave() accepts a single warning.
	for (int frame = 0; frame < 3; ++frame) {
		store.endOfFrame();
	}
	expectFailedSave(store, "x", 2, lastGood, std::to_string(KeyValueStore::maxFileBytes));

	// Once it shrinks, it saves again.
	store.clear();
	store.setInteger("x", 2);
	expectSavesAgain(store, "x", 2);
}

TEST_F(KeyValueStoreTest, ANamedPipeInPlaceOfTheFileIsMovedAsideWithoutWaitingOnIt) {
	fs::create_directories(directory_);
	ASSERT_EQ(::mkfifo(storeFile().c_str(), 0644), 0);
	// In a child with an alarm, so that a store that waits on the pipe fails the test, not hangs it.
	std::string result = runInChild([&]() -> std::string {
		::alarm(10);
		// This is the child's copy of lines_, so the warnings have to be judged in here. The
		// parent checks what both processes can see, the files on disk.
		lines_.clear();
		KeyValueStore store;
		store.open(directory_);
		store.setInteger("day", 1);
		store.flush();
		std::ostringstream failures;
		if (countLines(LogLevel::Warning) != 1 || lines_[0].message.find("named pipe") == std::string::npos) {
			failures << countLines(LogLevel::Warning) << " warnings, not one naming the pipe; ";
		}
		if (store.hasUnsavedChanges()) {
			failures << "the store could not save after moving the pipe aside; ";
		}
		return failures.str();
	});
	EXPECT_EQ(result, "");
	ASSERT_EQ(movedAsideFiles(directory_).size(), 1u);
	// Still a pipe, so it was renamed and not read and copied; opening it to read would have
	// waited for a writer.
	EXPECT_TRUE(fs::is_fifo(movedAsideFiles(directory_)[0]));
	KeyValueStore reader;
	reader.open(directory_);
	EXPECT_EQ(reader.getInteger("day"), 1);
}

TEST_F(KeyValueStoreTest, ADirectoryInUseByAnotherGameIsRefusedAndLeftUntouched) {
	{
		KeyValueStore store;
		store.open(directory_);
		store.setInteger("day", 5);
	}
	const fs::path leftover = storeFile().string() + ".tmp.x1y2z3";
	writeFile(leftover, "{");
	// Maps each file name to its content, so one comparison notices files that were added, removed
	// or changed.
	auto snapshot = [&] {
		std::map<std::string, std::string> files;
		for (const auto &entry : fs::directory_iterator(directory_)) {
			files[entry.path().filename().string()] = readFile(entry.path());
		}
		return files;
	};
	const auto before = snapshot();

	const pid_t other = startGame(directory_, [](KeyValueStore &, const std::function<void()> &p_ready) { p_ready(); });
	ASSERT_GT(other, 0);
	// Taken after the other game has opened the directory, since that game may tidy up or add
	// files of its own. The refused store is measured against this state and not against the
	// earlier one.
	const auto whileOtherRuns = snapshot();

	lines_.clear();
	{
		KeyValueStore store;
		// After the refusal the store behaves like one that was never opened: its path is empty,
		// it reads nothing, and the writes below stay in memory without a second log line.
		EXPECT_FALSE(store.open(directory_));
		EXPECT_TRUE(store.filePath().empty());
		EXPECT_EQ(store.getInteger("day"), 0) << "nothing is read";
		store.setInteger("day", 99);
		store.flush();
		store.endOfFrame();
	}
	ASSERT_EQ(lines_.size(), 1u);
	EXPECT_NE(lines_[0].message.find("in use by another game"), std::string::npos) << lines_[0].message;
	EXPECT_EQ(snapshot(), whileOtherRuns) << "a refused store touches nothing";

	killGame(other);
	// The lock dies with its process; the next game cleans up and loads.
	KeyValueStore store;
	EXPECT_TRUE(store.open(directory_));
	EXPECT_EQ(store.getInteger("day"), 5);
	EXPECT_FALSE(fs::exists(leftover));
	// Confirms that the leftover was there at the start, so that its absence now means it was
	// cleaned up.
	EXPECT_TRUE(before.contains(leftover.filename().string()));

	// Stores of one process share the directory (tests and tools open several).
	KeyValueStore second;
	EXPECT_TRUE(second.open(directory_));
	EXPECT_EQ(second.getInteger("day"), 5);
}

TEST_F(KeyValueStoreTest, FlushesInsideAFrameAreWrittenOnceAtItsEndAndOutsideOneAtOnce) {
	engine::testing::RecordingFileSystem disk;
	KeyValueStore store;
	store.setFileSystem(&disk);
	store.open(directory_);
	// Each save that gets as far as replacing the file makes one rename, so counting renames
	// counts saves.
	auto saves = [&] { return disk.recorded("rename").size(); };

	store.beginFrame();
	store.setInteger("day", 2);
	store.flush();
	store.setInteger("lemons", 2);
	store.flush();
	EXPECT_EQ(saves(), 0u);
	EXPECT_FALSE(fs::exists(storeFile()));
	store.endOfFrame();
	EXPECT_EQ(saves(), 1u);
	EXPECT_FALSE(store.hasUnsavedChanges());

	// A flush asked for in a frame is written at its end even while failed writes back off.
	disk.fail("rename", EIO, "", 1);
	// Outside a frame this flush writes at once and meets the failing rename, which starts the
	// back-off that the frame below has to overrule.
	store.setInteger("day", 3);
	store.flush();
	store.beginFrame();
	store.flush();
	store.endOfFrame();
	EXPECT_FALSE(store.hasUnsavedChanges());

	store.setInteger("day", 4);
	store.flush();
	EXPECT_FALSE(store.hasUnsavedChanges()) << "outside a frame a flush writes at once";
	store.beginFrame();
	store.setInteger("day", 5);
	// Unlike flush(), flushNow() does not wait for the end of the frame it is called in.
	store.flushNow();
	EXPECT_FALSE(store.hasUnsavedChanges()) << "background and exit write at once";
	store.endOfFrame();
}

// A day's save is two flushes; a game killed between them must leave the whole previous day.
TEST_F(KeyValueStoreTest, AGameKilledBetweenTheFlushesOfOneSaveLeavesWholeDays) {
	// Splits the seven values of a day into two groups with a flush after each. All seven get the
	// day's number, so a save that mixes two days shows up as unequal values.
	auto writeHalf = [](KeyValueStore &p_store, int p_day, bool p_first) {
		for (const char *key : p_first ? std::vector<const char *>{"day", "money", "stock"}
									   : std::vector<const char *>{"lemons", "advertising", "reputation", "jar"}) {
			p_store.setInteger(key, p_day);
		}
		p_store.flush();
	};
	for (bool killAfterTheFrame : {false, true}) {
		SCOPED_TRACE(killAfterTheFrame ? "killed after the frame" : "killed between the flushes");
		fs::remove_all(directory_);
		const pid_t game = startGame(directory_, [&](KeyValueStore &p_store, const std::function<void()> &p_ready) {
			// Day 1 is written outside a frame, so both flushes reach the disk at once. Day 2 runs
			// inside one: killed before endOfFrame(), none of it is on disk and all seven keys
			// read 1; killed after it, all seven read 2.
			writeHalf(p_store, 1, true);
			writeHalf(p_store, 1, false);
			p_store.beginFrame();
			writeHalf(p_store, 2, true);
			if (killAfterTheFrame) {
				writeHalf(p_store, 2, false);
				p_store.endOfFrame();
			}
			p_ready();
		});
		ASSERT_GT(game, 0);
		killGame(game);

		KeyValueStore store;
		store.open(directory_);
		const int day = killAfterTheFrame ? 2 : 1;
		for (const char *key : {"day", "money", "stock", "lemons", "advertising", "reputation", "jar"}) {
			EXPECT_EQ(store.getInteger(key), day) << key;
		}
	}
}

TEST_F(KeyValueStoreTest, AFailingWriteKeepsValuesAndTheOldFileLogsOnceAndIsRetried) {
	// A way to make writes fail for real, together with its undoing. Both functions run in the
	// forked child, so limits and uids do not leak into later tests.
	struct Mechanism {
		const char *name;
		// Makes writes into the directory fail in this (child) process; returns "" or why it could not.
		std::function<std::string(const fs::path &)> breakWrites;
		std::function<void(const fs::path &)> repair;
		// Whether to recover by waiting out the back-off at endOfFrame() rather than by flush().
		bool waitForRetry;
	};
	const Mechanism mechanisms[] = {
		{"read-only directory", makeReadOnly, makeWritable, true},
		{"full disk (file size limit)",
				[](const fs::path &) -> std::string {
					// By default this signal would kill the process as soon as it wrote past the
					// limit. Ignored, the write returns an error instead, which is what the store
					// has to cope with.
					std::signal(SIGXFSZ, SIG_IGN);
					rlimit limit {};
					::getrlimit(RLIMIT_FSIZE, &limit);
					// The store file is longer than 16 bytes, so no save can complete. Lowering
					// just the soft limit lets repair raise it again up to the hard one without
					// special rights.
					limit.rlim_cur = 16;
					return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "skip: cannot set a file size limit";
				},
				[](const fs::path &) {
					rlimit limit {};
					::getrlimit(RLIMIT_FSIZE, &limit);
					limit.rlim_cur = limit.rlim_max;
					::setrlimit(RLIMIT_FSIZE, &limit);
				},
				false},
	};
	std::string skipped;
	for (const Mechanism &mechanism : mechanisms) {
		SCOPED_TRACE(mechanism.name);
		fs::remove_all(directory_);
		{
			KeyValueStore store;
			store.open(directory_);
			store.setInteger("day", 1);
		}
		const std::string oldFile = readFile(storeFile());
		ASSERT_FALSE(oldFile.empty());

		std::string result = runInChild([&]() -> std::string {
			// Opened while writes still work, so that what fails later is the save and not the
			// opening.
			KeyValueStore store;
			store.open(directory_);
			std::string why = mechanism.breakWrites(directory_);
			if (!why.empty()) {
				return why;
			}
			// Makes sure that writes do fail before the store is judged. The 64 bytes exceed the
			// 16-byte limit, so the probe covers both mechanisms, and its name does not begin like
			// the store file's, so temporaryFiles() does not count it.
			if (std::ofstream(directory_ / "probe") << std::string(64, 'x') << std::flush) {
				return "skip: writes into the directory still succeed here";
			}
			lines_.clear();
			store.setInteger("day", 2);
			store.setBool("rain", true);
			store.flush();
			// Two seconds' worth of frames at 60 per second, and then another flush. However many
			// attempts these lead to, one warning is all that may be logged.
			for (int frame = 0; frame < 120; ++frame) {
				store.endOfFrame();
			}
			store.flush();
			std::ostringstream failures;
			if (!store.hasUnsavedChanges()) {
				failures << "the changes are marked saved; ";
			}
			if (store.getInteger("day") != 2 || !store.getBool("rain")) {
				failures << "the values in memory were lost; ";
			}
			if (readFile(storeFile()) != oldFile) {
				failures << "the old file changed; ";
			}
			if (!temporaryFiles(directory_).empty()) {
				failures << "a temporary file was left behind; ";
			}
			if (countLines(LogLevel::Warning) != 1) {
				failures << countLines(LogLevel::Warning) << " log lines instead of one; ";
			}

			mechanism.repair(directory_);
			// The last attempt failed only a moment ago, in the flush above, so the back-off still
			// holds and a frame must not write yet even though the disk works again.
			store.endOfFrame();
			if (!store.hasUnsavedChanges()) {
				failures << "endOfFrame() retried at once instead of backing off; ";
			}
			if (mechanism.waitForRetry) {
				// Takes for granted that the back-off is over within 1.1 seconds by now; a longer
				// delay in the store needs a longer wait here. The other mechanism uses flush(),
				// which does not wait for the back-off.
				std::this_thread::sleep_for(std::chrono::milliseconds(1100));
				store.endOfFrame();
			} else {
				store.flush();
			}
			if (store.hasUnsavedChanges()) {
				failures << "the write was not retried after the disk recovered; ";
			}
			return failures.str();
		});
		if (result.starts_with("skip:")) {
			// Noted and reported after the loop, because skipping here would end the test before
			// the remaining mechanism was tried.
			skipped += std::string(mechanism.name) + " (" + result + ") ";
			continue;
		}
		EXPECT_EQ(result, "");
		KeyValueStore reader;
		reader.open(directory_);
		EXPECT_EQ(reader.getInteger("day"), 2);
		EXPECT_TRUE(reader.getBool("rain"));
	}
	if (!skipped.empty()) {
		GTEST_SKIP() << "no way to make writes fail here for: " << skipped;
	}
}

// Whatever stops a damaged file from being moved aside, it stays as it is and nothing is saved
// over it; the start neither hangs nor floods the log, and the move is made once it can be.
TEST_F(KeyValueStoreTest, ADamagedFileThatCannotBeMovedIsKeptAndNeverOverwritten) {
	using engine::testing::RecordingFileSystem;
	const std::string damaged = "{\"day\": {\"type\": \"int\", \"val";
	// Each case has a directory of its own, so whatever one leaves behind cannot affect the next.
	// An empty repair means that the check ends once the failure has been judged.
	struct Case {
		const char *name;
		fs::path directory;
		// In the child, before open(): stops the move; "" or "skip: why".
		std::function<std::string(RecordingFileSystem &, const fs::path &)> breakMove;
		// Lets the move succeed; empty where nothing can.
		std::function<void(RecordingFileSystem &, const fs::path &)> repair;
		const char *reason;
	};
	// The arithmetic behind 4075: the separator and store.json bring it to 4086 bytes, within the
	// 4095 that Linux allows besides the ending NUL. Adding ".bad-" makes 4091, which leaves 4
	// bytes for the stamp, too few.
	const Case cases[] = {
		{"a read-only directory", directory_ / "a",
				[](RecordingFileSystem &, const fs::path &p_directory) { return makeReadOnly(p_directory); },
				[](RecordingFileSystem &, const fs::path &p_directory) { makeWritable(p_directory); }, "Permission denied"},
		// store.json fits in PATH_MAX, store.json.bad-<stamp> does not.
		{"an aside name past PATH_MAX", folderOfLength(directory_ / "b", 4075), {}, {}, "File name too long"},
		{"an aside name that cannot be looked at", directory_ / "c",
				[](RecordingFileSystem &p_disk, const fs::path &) {
					// Fails every look at a name for the moved file, so the store cannot learn
					// whether one is free. It must give up with the error and not keep trying
					// further names, which the alarm below would end.
					p_disk.fail("lstat", EIO, ".bad-");
					return std::string();
				},
				[](RecordingFileSystem &p_disk, const fs::path &) { p_disk.stopFailing(); }, "Input/output error"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const fs::path file = c.directory / KeyValueStore::fileName;
		fs::create_directories(c.directory);
		writeFile(file, damaged);
		// The lock file of an earlier game, which a read-only directory could not make now.
		writeFile(c.directory / KeyValueStore::lockFileName, "");
		std::string result = runInChild([&]() -> std::string {
			// A start that spins is reported, not waited for.
			::alarm(60);
			RecordingFileSystem disk;
			if (c.breakMove) {
				if (std::string why = c.breakMove(disk, c.directory); !why.empty()) {
					return why;
				}
			}
			lines_.clear();
			KeyValueStore store;
			store.setFileSystem(&disk);
			std::ostringstream failures;
			// Damage alone does not refuse the directory: the game can play on with its values in
			// memory, though none of them reach the disk while the damaged file is in the way.
			if (!store.open(c.directory)) {
				failures << "the directory was refused; ";
			}
			store.setInteger("day", 8);
			store.flush();
			if (readFile(file) != damaged || !movedAsideFiles(c.directory).empty()) {
				failures << "the damaged file was touched while it could not be moved; ";
			}
			if (!store.hasUnsavedChanges()) {
				failures << "a save was reported done; ";
			}
			if (countLines(LogLevel::Warning) != 1 || lines_[0].message.find(c.reason) == std::string::npos) {
				failures << countLines(LogLevel::Warning) << " lines, not one giving the reason: "
						 << (lines_.empty() ? "" : lines_[0].message.substr(0, 300)) << "; ";
			}
			if (!c.repair) {
				return failures.str();
			}
			c.repair(disk, c.directory);
			// This flush has two things to do in order, moving the damaged file aside and then
			// writing the new one. The checks below want both done, with the damaged bytes intact
			// under the new name.
			store.flush();
			std::vector<fs::path> aside = movedAsideFiles(c.directory);
			if (aside.size() != 1 || readFile(aside[0]) != damaged) {
				failures << "the damaged file was not moved aside before the first write; ";
			}
			if (store.hasUnsavedChanges()) {
				failures << "the write failed after the move became possible; ";
			}
			return failures.str();
		});
		if (result.starts_with("skip:")) {
			// Printed rather than skipped through gtest, which would end the whole test and leave
			// the other cases unchecked.
			std::printf("skipped %s: %s\n", c.name, result.c_str());
			continue;
		}
		EXPECT_EQ(result, "");
		if (c.repair) {
			KeyValueStore reader;
			reader.open(c.directory);
			EXPECT_EQ(reader.getInteger("day"), 8);
		}
	}
}

// A lock that cannot be taken, whatever stands in its place or however the folder is, stops the
// game with one line, and nothing is made or followed outside the folder.
TEST_F(KeyValueStoreTest, ADirectoryWhoseLockCannotBeTakenIsRefusedAndLeftUntouched) {
	// Where the links below point. Its listing and the content of "existing" are compared at the
	// end, to show that taking the lock neither created nor changed anything through a link.
	const fs::path outside = directory_.parent_path() / "outside";
	fs::create_directories(outside);
	writeFile(outside / "existing", "keep");
	struct Case {
		const char *name;
		fs::path directory;
		// Puts something in the place of the lock file before the store opens, or nothing where
		// the folder itself is the obstacle.
		std::function<void(const fs::path &p_lock)> prepare;
		bool asAnotherUser;
		const char *reason;
	};
	// In the long-path case, 4090 bytes plus a separator and store.lock make 4101, past the 4095
	// that Linux accepts, although the folder itself can still be made.
	const Case cases[] = {
		{"store.lock is a directory", directory_ / "a", [](const fs::path &p_lock) { fs::create_directory(p_lock); },
				false, "Is a directory"},
		{"store.lock is a link to nowhere", directory_ / "b",
				[&](const fs::path &p_lock) { fs::create_symlink(outside / "made-by-the-lock", p_lock); }, false,
				"symbolic link"},
		{"store.lock is a link to a file", directory_ / "c",
				[&](const fs::path &p_lock) { fs::create_symlink(outside / "existing", p_lock); }, false, "symbolic link"},
		{"store.lock is a named pipe", directory_ / "d",
				[](const fs::path &p_lock) { ASSERT_EQ(::mkfifo(p_lock.c_str(), 0644), 0); }, false, "not a plain file"},
		{"the folder's path leaves no room for the lock's name", folderOfLength(directory_ / "e", 4090),
				[](const fs::path &) {}, false, "File name too long"},
		// As a root-owned folder that a `sudo` run left in a player's home.
		{"a folder of mode 000 that is not the player's", directory_ / "f",
				[](const fs::path &) {}, true, "Permission denied"},
	};
	// Marks links, so that a link replaced by a plain file of the same name would be noticed.
	// Sorted, because a directory is listed in no particular order.
	auto listing = [](const fs::path &p_directory) {
		std::vector<std::string> names;
		for (const auto &entry : fs::directory_iterator(p_directory)) {
			names.push_back(entry.path().filename().string() + (entry.is_symlink() ? " link" : ""));
		}
		std::sort(names.begin(), names.end());
		return names;
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fs::create_directories(c.directory);
		writeFile(c.directory / KeyValueStore::fileName, R"({"day": {"type": "int", "value": 4}})");
		c.prepare(c.directory / KeyValueStore::lockFileName);
		fs::permissions(c.directory, fs::perms::owner_all, fs::perm_options::add);
		const std::vector<std::string> before = listing(c.directory);
		const std::string saved = readFile(c.directory / KeyValueStore::fileName);
		if (c.asAnotherUser) {
			// Comes after the listing and the file have been read, which mode 000 would prevent.
			// The permissions are given back after the child has finished, before the same two are
			// read again.
			fs::permissions(c.directory, fs::perms::none);
		}
		std::string result = runInChild([&]() -> std::string {
			::alarm(60);
			// Root ignores the mode, so it has to act as another user for the folder to be closed
			// to it. An ordinary user is already shut out by mode 000, even as the owner.
			if (c.asAnotherUser && ::geteuid() == 0 && ::setresuid(-1, 65534, 0) != 0) {
				return "skip: cannot switch to an unprivileged uid";
			}
			lines_.clear();
			KeyValueStore store;
			std::ostringstream failures;
			if (store.open(c.directory)) {
				failures << "the store opened without the lock; ";
			}
			store.setInteger("day", 9);
			store.flush();
			store.endOfFrame();
			// The folder is looked for in the message as well as the reason, so that the player
			// can tell which directory was refused.
			if (countLines(LogLevel::Warning) != 1 || lines_[0].message.find(c.reason) == std::string::npos
					|| lines_[0].message.find(c.directory.string()) == std::string::npos) {
				failures << countLines(LogLevel::Warning) << " lines, not one naming the folder and the reason: "
						 << (lines_.empty() ? "" : lines_[0].message.substr(0, 300)) << "; ";
			}
			return failures.str();
		});
		fs::permissions(c.directory, fs::perms::owner_all, fs::perm_options::add);
		if (result.starts_with("skip:")) {
			std::printf("skipped %s: %s\n", c.name, result.c_str());
			continue;
		}
		EXPECT_EQ(result, "");
		EXPECT_EQ(listing(c.directory), before);
		EXPECT_EQ(readFile(c.directory / KeyValueStore::fileName), saved);
	}
	EXPECT_EQ(listing(outside), std::vector<std::string>{"existing"}) << "nothing is made through a link";
	EXPECT_EQ(readFile(outside / "existing"), "keep");
}

// flock needs no write access: a lock file this user may only read (one an earlier game of
// another user made) still keeps a second game out.
TEST_F(KeyValueStoreTest, ALockFileThePlayerMayOnlyReadStillLocksTheFolder) {
	fs::create_directories(directory_);
	writeFile(directory_ / KeyValueStore::lockFileName, "");
	fs::permissions(directory_ / KeyValueStore::lockFileName, fs::perms(0444));
	std::string result = runInChild([&]() -> std::string {
		if (::geteuid() == 0 && ::setresuid(-1, 65534, 0) != 0) {
			return "skip: cannot switch to an unprivileged uid";
		}
		KeyValueStore store;
		if (!store.open(directory_)) {
			return "the folder was refused";
		}
		// Another open file of the lock, as a second game would hold, cannot lock it.
		const int other = ::open((directory_ / KeyValueStore::lockFileName).c_str(), O_RDONLY | O_CLOEXEC);
		// An flock belongs to the open file and not to the process, so a second open() conflicts
		// with the store's own lock even in here, and no second game is needed. LOCK_NB makes it
		// fail at once instead of waiting.
		const bool slipped = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0;
		::close(other);
		return other < 0 ? "cannot open the lock file to check it" : slipped ? "the lock was not held" : "";
	});
	if (result.starts_with("skip:")) {
		GTEST_SKIP() << result;
	}
	EXPECT_EQ(result, "");
}

// Unreadable is not damaged: a store file the system cannot read now may hold a whole season, so
// it stays as it is, nothing is written over it, and the game stops with one line.
TEST_F(KeyValueStoreTest, AStoreFileThatCannotBeReadIsKeptUntouchedAndTheDirectoryRefused) {
	using engine::testing::RecordingFileSystem;
	const std::string season = R"({"day": {"type": "int", "value": 12}})";
	struct Case {
		const char *name;
		// In the child, before open(); "" or "skip: why".
		std::function<std::string(RecordingFileSystem &)> prevent;
		const char *reason;
	};
	const Case cases[] = {
		{"no permission to read it",
				[&](RecordingFileSystem &) -> std::string {
					fs::permissions(storeFile(), fs::perms(0600));
					if (::geteuid() == 0 && ::setresuid(-1, 65534, 0) != 0) {
						return "skip: cannot switch to an unprivileged uid";
					}
					return {};
				},
				"Permission denied"},
		{"an I/O error", [](RecordingFileSystem &p_disk) {
			// Opening the store file works and only reading it fails, so the store has to treat an
			// error halfway as unreadable and not as a short, damaged file.
			p_disk.fail("read", EIO, "store.json");
			return std::string();
		}, "Input/output error"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove_all(directory_);
		fs::create_directories(directory_);
		writeFile(storeFile(), season);
		// Made beforehand because a user without write access to the folder could not create it;
		// the refusal would then be about the lock and not about the store file.
		writeFile(directory_ / KeyValueStore::lockFileName, "");
		std::string result = runInChild([&]() -> std::string {
			RecordingFileSystem disk;
			if (std::string why = c.prevent(disk); !why.empty()) {
				return why;
			}
			lines_.clear();
			KeyValueStore store;
			store.setFileSystem(&disk);
			std::ostringstream failures;
			// Stricter than for a damaged file, where open() succeeds: here the content may be
			// perfectly good, so the store does not start from empty values beside it.
			if (store.open(directory_)) {
				failures << "the directory was taken; ";
			}
			store.setInteger("day", 1);
			store.flush();
			// The line must name the reason and the file and say that the file is kept, so that
			// the player knows the season is not lost.
			if (countLines(LogLevel::Warning) != 1 || lines_[0].message.find(c.reason) == std::string::npos
					|| lines_[0].message.find(storeFile().string()) == std::string::npos
					|| lines_[0].message.find("kept") == std::string::npos) {
				failures << countLines(LogLevel::Warning) << " lines, not one naming the file, the reason and that "
						 << "it is kept: " << (lines_.empty() ? "" : lines_[0].message) << "; ";
			}
			return failures.str();
		});
		fs::permissions(storeFile(), fs::perms(0644));
		if (result.starts_with("skip:")) {
			std::printf("skipped %s: %s\n", c.name, result.c_str());
			continue;
		}
		EXPECT_EQ(result, "");
		EXPECT_EQ(readFile(storeFile()), season);
		EXPECT_TRUE(movedAsideFiles(directory_).empty());
		EXPECT_TRUE(temporaryFiles(directory_).empty());
	}
}

// A store file that is a link (to a synced folder, say) stays a link: its target is what each
// save replaces, atomically, in the target's own folder.
TEST_F(KeyValueStoreTest, AStoreFileThatIsALinkIsReadAndSavedThroughIt) {
	const fs::path elsewhere = directory_.parent_path() / "elsewhere";
	struct Case {
		const char *name;
		std::string link;           // what store.json holds
		std::string secondLink;     // "": store.json points at the season file itself
		bool targetExists;
	};
	// A relative link is resolved from the folder that holds it: "../elsewhere/season.json" starts
	// at directory_, while the second link's "season.json" starts at elsewhere, where hop lies.
	// Resolving the second from directory_ would look for the file in the wrong folder.
	const Case cases[] = {
		{"an absolute link", (elsewhere / "season.json").string(), "", true},
		{"a relative link", "../elsewhere/season.json", "", true},
		{"a link to a link", (elsewhere / "hop").string(), "season.json", true},
		{"a link to a file not made yet", (elsewhere / "season.json").string(), "", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove_all(directory_);
		fs::remove_all(elsewhere);
		fs::create_directories(directory_);
		fs::create_directories(elsewhere);
		if (c.targetExists) {
			writeFile(elsewhere / "season.json", R"({"day": {"type": "int", "value": 4}})");
		}
		if (!c.secondLink.empty()) {
			fs::create_symlink(c.secondLink, elsewhere / "hop");
		}
		fs::create_symlink(c.link, storeFile());
		// Stays zeroed when the target does not exist yet, so it is compared further down only in
		// the cases where there was one.
		struct stat before {};
		::stat((elsewhere / "season.json").c_str(), &before);

		engine::testing::RecordingFileSystem disk;
		KeyValueStore store;
		store.setFileSystem(&disk);
		ASSERT_TRUE(store.open(directory_));
		EXPECT_EQ(store.getInteger("day"), c.targetExists ? 4 : 0);
		store.setInteger("day", 5);
		store.flush();
		EXPECT_FALSE(store.hasUnsavedChanges());

		EXPECT_TRUE(fs::is_symlink(storeFile()));
		// The link's own text must be unchanged too; a relative link rewritten as an absolute one
		// would fail here.
		EXPECT_EQ(fs::read_symlink(storeFile()).string(), c.link);
		const std::vector<std::string> renames = disk.recorded("rename");
		ASSERT_EQ(renames.size(), 1u);
		// The temporary file takes its name from the target and is made in the target's folder. A
		// rename works only within one file system, and the link may well lead to another.
		EXPECT_TRUE(renames[0].starts_with("rename season.json.tmp.")) << renames[0] << ": written beside the target";
		struct stat after {};
		ASSERT_EQ(::stat((elsewhere / "season.json").c_str(), &after), 0);
		// The new file is made while the old one still exists, so the two cannot share an inode
		// number. Writing into the old file would have kept its number.
		EXPECT_TRUE(!c.targetExists || after.st_ino != before.st_ino) << "replaced, not written in place";
		EXPECT_TRUE(temporaryFiles(directory_).empty());
		for (const auto &entry : fs::directory_iterator(elsewhere)) {
			const std::string name = entry.path().filename().string();
			EXPECT_TRUE(name == "season.json" || name == "hop") << name << " was left beside the target";
		}
		KeyValueStore reader;
		reader.open(directory_);
		EXPECT_EQ(reader.getInteger("day"), 5);
	}
}

// A writer killed at any moment leaves one complete state: the store file is only ever replaced
// whole. Each state has every key at the same generation, so a mixed or partial file shows.
TEST_F(KeyValueStoreTest, AWriterKilledAtRandomMomentsAlwaysLeavesOneCompleteState) {
	constexpr int keyCount = 50;
	constexpr int kills = 200;
	auto keyName = [](int p_index) { return "key" + std::to_string(p_index); };
	fs::create_directories(directory_);
	std::mt19937 random(12345);
	// The longest delay follows the writer's speed (sanitizers, a loaded machine), so that most
	// children finish a write or two before they die: enough to move on, few enough to stay quick.
	int longestDelay = 3000;
	int lastGeneration = 0;
	int killedMidWrite = 0;
	for (int kill = 0; kill < kills; ++kill) {
		// Each round forks a fresh writer on the same directory, and the state on disk carries
		// over from one round to the next.
		const pid_t child = startGame(directory_, [&](KeyValueStore &p_store, const std::function<void()> &p_ready) {
			// The delay counts from here, so that kills land among the writes, not in start-up.
			p_ready();
			// Carries on from the generation on disk, so the numbers rise across all the kills.
			// The loop has no end; only the kill stops it.
			for (int generation = p_store.getInteger(keyName(0)) + 1;; ++generation) {
				for (int i = 0; i < keyCount; ++i) {
					p_store.setInteger(keyName(i), generation);
				}
				p_store.flush();
			}
		});
		ASSERT_GT(child, 0) << "the writer died before it started";
		std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, longestDelay)(random)));
		killGame(child);
		// Looked at before the store below opens, because opening removes leftover temporary
		// files. One that is still there shows that the kill came in the middle of a save.
		killedMidWrite += temporaryFiles(directory_).empty() ? 0 : 1;

		lines_.clear();
		// Lives only until the end of the round, so that its lock on the directory is released
		// before the next writer is forked.
		KeyValueStore store;
		store.open(directory_);
		const int generation = store.getInteger(keyName(0));
		ASSERT_EQ(countLines(LogLevel::Warning), 0u) << "kill " << kill << ": " << lines_[0].message;
		// Equal is fine, as the writer may have died before it finished a save. A lower number
		// would mean that a state already in place had been lost.
		ASSERT_GE(generation, lastGeneration) << "kill " << kill << " lost a complete state";
		// Generation 0 means that no save has finished yet, so the store is empty; from then on
		// all 50 keys must be there.
		const size_t expectedKeys = generation == 0 ? 0 : keyCount;
		ASSERT_EQ(nlohmann::json::parse(store.toJson()).size(), expectedKeys) << "kill " << kill;
		for (int i = 0; i < keyCount; ++i) {
			ASSERT_EQ(store.getInteger(keyName(i)), generation) << "kill " << kill << ", key " << i;
		}
		// Steers toward one or two saves per kill. No progress raises the limit by a quarter, from
		// 3000 to 3750 microseconds, up to 30000; more than two saves lower it by a fifth, from
		// 3000 to 2400, down to 500.
		if (generation == lastGeneration) {
			longestDelay = std::min(longestDelay * 5 / 4, 30000);
		} else if (generation - lastGeneration > 2) {
			longestDelay = std::max(longestDelay * 4 / 5, 500);
		}
		lastGeneration = generation;
	}
	RecordProperty("generations", lastGeneration);
	RecordProperty("killedMidWrite", killedMidWrite);
	RecordProperty("longestDelayMicroseconds", longestDelay);
	EXPECT_TRUE(movedAsideFiles(directory_).empty());
	// Guards against passing without having tested anything: over 200 kills there must be more
	// than 100 finished saves, and more than 10 kills that left a temporary file.
	EXPECT_GT(lastGeneration, kills / 2) << "the writer hardly ran";
	EXPECT_GT(killedMidWrite, kills / 20) << "too few kills landed inside a write to show anything";
}

TEST_F(KeyValueStoreTest, TheDefaultDirectoryFollowsOverrideThenXdgThenHome) {
	struct Environment {
		const char *name;
		std::optional<std::string> value;
	};
	// Copies the value, since the pointer from getenv() may no longer be good once the variable is
	// changed. An unset variable is kept as nullopt and not as "", so that it can be unset again
	// afterwards.
	auto remember = [](const char *p_name) {
		const char *value = std::getenv(p_name);
		return Environment {p_name, value ? std::optional<std::string>(value) : std::nullopt};
	};
	const Environment saved[] = {remember("XDG_DATA_HOME"), remember("HOME")};
	auto apply = [](const Environment &p_environment) {
		if (p_environment.value) {
			::setenv(p_environment.name, p_environment.value->c_str(), 1);
		} else {
			::unsetenv(p_environment.name);
		}
	};
	struct Case {
		std::optional<std::string> xdg;
		std::string override;
		fs::path expected;
	};
	// An override wins over the environment and is used as it is, with no folder name added. An
	// XDG_DATA_HOME that is relative, empty or unset is passed over, and the path is built from
	// HOME instead.
	const Case cases[] = {
		{"/xdg", "/chosen/dir", "/chosen/dir"},
		{"/xdg", "", "/xdg/zestorama"},
		{"relative/xdg", "", "/home/player/.local/share/zestorama"},
		{"", "", "/home/player/.local/share/zestorama"},
		{std::nullopt, "", "/home/player/.local/share/zestorama"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.xdg.value_or("(unset)") + " / " + c.override);
		apply({"XDG_DATA_HOME", c.xdg});
		apply({"HOME", "/home/player"});
		// Expected and not asserted: an assertion would leave the test here, and the changed HOME
		// and XDG_DATA_HOME would stay in place for every later test in the process.
		EXPECT_EQ(KeyValueStore::defaultDirectory(c.override), c.expected);
	}
	for (const Environment &environment : saved) {
		apply(environment);
	}
}

} // namespace
