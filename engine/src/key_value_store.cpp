#include "engine/key_value_store.h"

#include "atomic_file.h"
#include "directory_lock.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/whole_file.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// File format: the text of toJson(), pretty-printed with tabs:
//   {"key": {"type": "int" | "bool" | "float" | "double", "value": ...}, ...}
// int values are JSON integers, bool values JSON booleans, float and double values JSON numbers,
// except that the non-finite ones, which JSON cannot hold, are the strings "nan", "inf" and "-inf".
// Floats are written in their shortest round-trip form (0.1, not 0.10000000149011612).
// Anything else (extra members, other types, out-of-range numbers) makes the file unreadable:
// it is kept aside rather than rewritten without what we did not understand.

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr const char *tag = "store";

const char *typeName(ValueType p_type) {
	switch (p_type) {
		case ValueType::Int: return "int";
		case ValueType::Bool: return "bool";
		case ValueType::Float: return "float";
		case ValueType::Double: return "double";
	}
	return "?";
}

std::optional<ValueType> typeFromName(std::string_view p_name) {
	for (ValueType type : {ValueType::Int, ValueType::Bool, ValueType::Float, ValueType::Double}) {
		if (p_name == typeName(type)) {
			return type;
		}
	}
	return std::nullopt;
}

// Strict RFC 3629, the rule the JSON library applies when it reads the file back.
bool isValidUtf8(std::string_view p_text) {
	size_t i = 0;
	while (i < p_text.size()) {
		unsigned char lead = static_cast<unsigned char>(p_text[i]);
		if (lead < 0x80) {
			++i;
			continue;
		}
		size_t length;
		char32_t point;
		char32_t smallest;
		if ((lead & 0xE0) == 0xC0) {
			length = 2, point = lead & 0x1F, smallest = 0x80;
		} else if ((lead & 0xF0) == 0xE0) {
			length = 3, point = lead & 0x0F, smallest = 0x800;
		} else if ((lead & 0xF8) == 0xF0) {
			length = 4, point = lead & 0x07, smallest = 0x10000;
		} else {
			return false;
		}
		if (p_text.size() - i < length) {
			return false;
		}
		for (size_t k = 1; k < length; ++k) {
			unsigned char next = static_cast<unsigned char>(p_text[i + k]);
			if ((next & 0xC0) != 0x80) {
				return false;
			}
			point = (point << 6) | (next & 0x3F);
		}
		if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
			return false;
		}
		i += length;
	}
	return true;
}

int toInteger(double p_number) {
	if (std::isnan(p_number)) {
		return 0;
	}
	if (p_number >= double(INT_MAX)) {
		return INT_MAX;
	}
	if (p_number <= double(INT_MIN)) {
		return INT_MIN;
	}
	return static_cast<int>(p_number);
}

float toFloat(double p_number) {
	constexpr double largest = std::numeric_limits<float>::max();
	if (std::isfinite(p_number) && std::fabs(p_number) > largest) {
		return p_number > 0 ? float(largest) : -float(largest);
	}
	return static_cast<float>(p_number);
}

Json nonFiniteJson(double p_number) {
	if (std::isnan(p_number)) {
		return "nan";
	}
	return p_number > 0 ? "inf" : "-inf";
}

// The double nearest to the float's shortest decimal form, so the file reads 0.1 for 0.1f and
// the float comes back bit for bit when that double is narrowed again.
double shortestFloat(float p_value) {
	char text[kFloatTextSize];
	double result = p_value;
	readDecimal(shortestText(p_value, text), result);
	return result;
}

std::optional<double> parseNonFinite(const std::string &p_text) {
	if (p_text == "nan") {
		return std::numeric_limits<double>::quiet_NaN();
	}
	if (p_text == "inf") {
		return std::numeric_limits<double>::infinity();
	}
	if (p_text == "-inf") {
		return -std::numeric_limits<double>::infinity();
	}
	return std::nullopt;
}

// Returns an empty string when p_entry is a value we write, else what is wrong with it.
std::string parseEntry(const Json &p_entry, ValueType &r_type, double &r_number) {
	if (!p_entry.is_object() || p_entry.size() != 2 || !p_entry.contains("type") || !p_entry.contains("value")) {
		return "is not {\"type\": ..., \"value\": ...}";
	}
	const Json &type = p_entry["type"];
	const Json &value = p_entry["value"];
	if (!type.is_string()) {
		return "has a type that is not a string";
	}
	std::optional<ValueType> parsedType = typeFromName(type.get_ref<const std::string &>());
	if (!parsedType) {
		return "has an unknown type";
	}
	r_type = *parsedType;
	switch (r_type) {
		case ValueType::Int:
			if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(INT_MAX)) {
				r_number = double(value.get<std::uint64_t>());
				return {};
			}
			if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() >= INT_MIN
					&& value.get<std::int64_t>() <= INT_MAX) {
				r_number = double(value.get<std::int64_t>());
				return {};
			}
			return "is not a 32-bit integer";
		case ValueType::Bool:
			if (!value.is_boolean()) {
				return "is not true or false";
			}
			r_number = value.get<bool>() ? 1.0 : 0.0;
			return {};
		case ValueType::Float:
		case ValueType::Double: {
			std::optional<double> number;
			if (value.is_number()) {
				number = value.get<double>();
			} else if (value.is_string()) {
				number = parseNonFinite(value.get_ref<const std::string &>());
			}
			if (!number) {
				return "is not a number, \"nan\", \"inf\" or \"-inf\"";
			}
			if (r_type == ValueType::Float) {
				// The shortest text of FLT_MAX (3.4028235e38) lies above it but still rounds to it;
				// only what would round to infinity is out of range.
				constexpr double firstOverflow = 0x1.ffffffp+127;
				if (std::isfinite(*number) && std::fabs(*number) >= firstOverflow) {
					return "is out of the range of a float";
				}
				*number = double(toFloat(*number));
			}
			r_number = *number;
			return {};
		}
	}
	return "has an unknown type";
}

std::string utcStamp() {
	std::time_t now = std::time(nullptr);
	std::tm parts {};
	gmtime_r(&now, &parts);
	char text[32];
	std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &parts);
	return text;
}

} // namespace

KeyValueStore::KeyValueStore() : fileSystem_(&FileSystem::posix()) {}

KeyValueStore::~KeyValueStore() { flushNow(); }

void KeyValueStore::setFileSystem(FileSystem *p_fileSystem) {
	fileSystem_ = p_fileSystem != nullptr ? p_fileSystem : &FileSystem::posix();
}

KeyValueStore &KeyValueStore::getInstance() {
	static KeyValueStore instance;
	return instance;
}

std::filesystem::path KeyValueStore::defaultDirectory(const std::filesystem::path &p_override) {
	if (!p_override.empty()) {
		return p_override;
	}
	// The XDG rules say a relative value is invalid and must be ignored.
	const char *dataHome = std::getenv("XDG_DATA_HOME");
	if (dataHome != nullptr && *dataHome != '\0' && std::filesystem::path(dataHome).is_absolute()) {
		return std::filesystem::path(dataHome) / "zestorama";
	}
	const char *home = std::getenv("HOME");
	if (home == nullptr || *home == '\0') {
		const passwd *user = ::getpwuid(::getuid());
		home = user != nullptr ? user->pw_dir : nullptr;
	}
	if (home == nullptr || *home == '\0') {
		log::warn(tag, "neither XDG_DATA_HOME nor HOME is set; saving under the current directory (use --data-dir)");
		return std::filesystem::path("zestorama");
	}
	return std::filesystem::path(home) / ".local" / "share" / "zestorama";
}

bool KeyValueStore::open(const std::filesystem::path &p_directory) {
	if (p_directory.empty()) {
		log::error(tag, "open() was given an empty directory; the store stays as it was");
		return true;
	}
	flushNow();
	lock_.reset();
	directory_ = p_directory;
	filePath_ = p_directory / fileName;
	values_.clear();
	unsaved_ = false;
	badFilePending_ = false;
	writeFailing_ = false;
	flushPending_ = false;
	// Whatever stops the store here stops the game: a season it could not keep, or one it would
	// share with another game, is lost without a word when the window closes.
	auto refuse = [this](const auto &...p_parts) {
		log::error(tag, p_parts...);
		values_.clear();
		lock_.reset();
		directory_.clear();
		filePath_.clear();
		return false;
	};
	try {
		std::error_code error;
		std::filesystem::create_directories(directory_, error);
		if (error) {
			return refuse("cannot create the data directory ", directory_, " (", error.message(),
					"); give the game a folder it can write with --data-dir");
		}
		std::string problem;
		switch (DirectoryLock::acquire(*fileSystem_, directory_, lockFileName, lock_, problem)) {
			case DirectoryLock::Result::Held: break;
			case DirectoryLock::Result::Busy:
				return refuse("the data directory ", directory_,
						" is in use by another game; close that one first, or give this one another --data-dir");
			case DirectoryLock::Result::Failed:
				return refuse("cannot lock the data directory ", directory_, " for this game (", problem,
						"); make it a folder of yours, or give the game another --data-dir");
		}
		if (!load(problem)) {
			return refuse("cannot read ", filePath_, " (", problem,
					"); it is kept untouched: make it readable, or give the game another --data-dir");
		}
	} catch (const std::exception &failure) {
		values_.clear();
		log::error(tag, "cannot load ", filePath_, " (", failure.what(), "); starting with an empty store");
	}
	return true;
}

bool KeyValueStore::load(std::string &r_problem) {
	// Only a killed save leaves one, and the lock keeps any other writer out of the directory.
	if (int removed = removeAtomicLeftovers(*fileSystem_, filePath_); removed > 0) {
		log::info(tag, "removed ", removed, " unfinished temporary file", removed == 1 ? "" : "s", " left beside ",
				filePath_);
	}
	std::string text;
	std::string reason;
	switch (readRegularFile(filePath_, maxFileBytes, text, reason, *fileSystem_)) {
		case ReadResult::Missing: return true;
		// Unreadable is not damaged: the file may hold a whole season.
		case ReadResult::Failed: r_problem = reason; return false;
		case ReadResult::Unreadable: moveAside(reason, true); return true;
		case ReadResult::Read: break;
	}
	if (text.empty()) {
		moveAside("the file is empty", true);
		return true;
	}
	// The JSON reader takes a NUL byte for the end of the text and would drop what follows it
	// at the next save; JSON text never holds one, so the file is damaged.
	if (size_t nul = text.find('\0'); nul != std::string::npos) {
		moveAside("a NUL byte at offset " + std::to_string(nul), true);
		return true;
	}
	Json document = Json::parse(text, nullptr, false);
	if (document.is_discarded()) {
		moveAside("not valid JSON", true);
		return true;
	}
	if (!document.is_object()) {
		moveAside("not a JSON object", true);
		return true;
	}
	Values loaded;
	for (const auto &[key, entry] : document.items()) {
		Value value {};
		std::string problem = parseEntry(entry, value.type, value.number);
		if (!problem.empty()) {
			// The key may be long or odd; its length is enough to find it.
			moveAside("a key of " + std::to_string(key.size()) + " bytes " + problem, true);
			return true;
		}
		loaded.emplace(key, value);
	}
	values_ = std::move(loaded);
	return true;
}

bool KeyValueStore::moveAside(std::string_view p_reason, bool p_logFailure) {
	// Never overwrite an earlier moved-aside file: it may be the only copy of a player's game. A
	// name that cannot even be looked at ends the search; the file then stays where it is.
	const std::string stem = filePath_.string() + ".bad-" + utcStamp();
	std::filesystem::path aside = stem;
	std::string problem;
	for (int attempt = 2; problem.empty(); ++attempt) {
		struct stat info {};
		if (fileSystem_->lstat(aside, info) != 0) {
			if (errno == ENOENT) {
				break;
			}
			problem = std::strerror(errno);
		} else if (attempt > kMaxAsideNames) {
			problem = "that name and " + std::to_string(kMaxAsideNames - 1) + " more are taken";
		} else {
			aside = stem + "-" + std::to_string(attempt);
		}
	}
	if (problem.empty() && fileSystem_->rename(filePath_, aside) != 0) {
		problem = std::strerror(errno);
	}
	if (!problem.empty()) {
		badFilePending_ = true;
		// Named by its file name: the folder is in the line already, and a long one may be why.
		if (p_logFailure) {
			// The line says nothing is saved; the saves that fail meanwhile need not say it again.
			writeFailing_ = true;
			log::error(tag, "cannot read ", filePath_, " (", p_reason, ") and cannot move it aside to ",
					aside.filename().string(), " (", problem,
					"); starting with an empty store, and nothing is saved until it can be moved");
		}
		return false;
	}
	badFilePending_ = false;
	log::warn(tag, "cannot read ", filePath_, " (", p_reason, "); moved it to ", aside,
			" and started with an empty store");
	return true;
}

// The file a save replaces: the store file, or the file its links lead to, so that a store file
// that is a link stays one and what it points at is saved.
bool KeyValueStore::saveTarget(std::filesystem::path &r_target, std::string &r_problem) const {
	std::filesystem::path path = filePath_;
	// As many links as the system itself follows in one path.
	for (int hops = 0; hops < 40; ++hops) {
		struct stat info {};
		if (fileSystem_->lstat(path, info) != 0 || !S_ISLNK(info.st_mode)) {
			// Missing or no link: saved here (a failure shows at the write, with its reason).
			r_target = path;
			return true;
		}
		std::string link;
		if (fileSystem_->readLink(path, link) != 0) {
			r_problem = "cannot read the link " + path.string() + ": " + std::strerror(errno);
			return false;
		}
		path = std::filesystem::path(link).is_absolute() ? std::filesystem::path(link) : path.parent_path() / link;
	}
	r_problem = "its links go round in a loop";
	return false;
}

const KeyValueStore::Value *KeyValueStore::find(std::string_view p_key) const {
	auto found = values_.find(p_key);
	return found == values_.end() ? nullptr : &found->second;
}

void KeyValueStore::set(std::string_view p_key, ValueType p_type, double p_number) {
	auto found = values_.find(p_key);
	if (found != values_.end()) {
		Value &value = found->second;
		// Bitwise, so that NaN equals itself and -0.0 differs from 0.0.
		if (value.type == p_type && std::memcmp(&value.number, &p_number, sizeof(double)) == 0) {
			return;
		}
		value = Value {p_type, p_number};
		unsaved_ = true;
		return;
	}
	if (!isValidUtf8(p_key)) {
		log::warn(tag, "refused a key of ", p_key.size(), " bytes that is not valid UTF-8; keys must be UTF-8");
		return;
	}
	values_.emplace(std::string(p_key), Value {p_type, p_number});
	unsaved_ = true;
}

int KeyValueStore::getInteger(std::string_view p_key) const {
	const Value *value = find(p_key);
	return value == nullptr ? 0 : toInteger(value->number);
}

bool KeyValueStore::getBool(std::string_view p_key) const {
	const Value *value = find(p_key);
	// NaN compares unequal to everything, 0 included, so it needs its own test.
	return value != nullptr && !std::isnan(value->number) && value->number != 0.0;
}

float KeyValueStore::getFloat(std::string_view p_key) const {
	const Value *value = find(p_key);
	return value == nullptr ? 0.0f : toFloat(value->number);
}

double KeyValueStore::getDouble(std::string_view p_key) const {
	const Value *value = find(p_key);
	return value == nullptr ? 0.0 : value->number;
}

void KeyValueStore::setInteger(std::string_view p_key, int p_value) { set(p_key, ValueType::Int, double(p_value)); }
void KeyValueStore::setBool(std::string_view p_key, bool p_value) { set(p_key, ValueType::Bool, p_value ? 1.0 : 0.0); }
void KeyValueStore::setFloat(std::string_view p_key, float p_value) { set(p_key, ValueType::Float, double(p_value)); }
void KeyValueStore::setDouble(std::string_view p_key, double p_value) { set(p_key, ValueType::Double, p_value); }

std::optional<ValueType> KeyValueStore::typeOf(std::string_view p_key) const {
	const Value *value = find(p_key);
	return value == nullptr ? std::nullopt : std::optional<ValueType>(value->type);
}

bool KeyValueStore::hasUnsavedChanges() const { return unsaved_; }

std::filesystem::path KeyValueStore::filePath() const { return filePath_; }

void KeyValueStore::clear() {
	values_.clear();
	unsaved_ = true;
}

std::string KeyValueStore::serialize() const {
	Json document = Json::object();
	for (const auto &[key, value] : values_) {
		Json entry = Json::object();
		entry["type"] = typeName(value.type);
		switch (value.type) {
			case ValueType::Int: entry["value"] = toInteger(value.number); break;
			case ValueType::Bool: entry["value"] = value.number != 0.0; break;
			case ValueType::Float:
				entry["value"] = std::isfinite(value.number) ? Json(shortestFloat(float(value.number)))
															  : nonFiniteJson(value.number);
				break;
			case ValueType::Double:
				entry["value"] = std::isfinite(value.number) ? Json(value.number) : nonFiniteJson(value.number);
				break;
		}
		document[key] = std::move(entry);
	}
	// Keys were checked at set() and by the parser; replacing is only a guard against a throw.
	return document.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

std::string KeyValueStore::toJson() const {
	try {
		return serialize();
	} catch (const std::exception &failure) {
		log::error(tag, "cannot turn the store into JSON (", failure.what(), ")");
		return "{}\n";
	}
}

bool KeyValueStore::write() {
	std::string problem;
	try {
		std::error_code error;
		std::filesystem::create_directories(directory_, error);
		if (badFilePending_) {
			moveAside("it could not be read at open", false);
		}
		std::filesystem::path target;
		if (badFilePending_) {
			problem = "the unreadable file in its place could not be moved aside";
		} else if (const std::string text = serialize(); text.size() > maxFileBytes) {
			// Written, it would be moved aside as unreadable at the next start, losing every value.
			problem = "it would be " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(maxFileBytes)
					+ " the store reads; the last saved file stays";
		} else if (saveTarget(target, problem) && writeFileAtomically(*fileSystem_, target, text, problem)) {
			if (writeFailing_) {
				log::info(tag, "saved ", filePath_, " again");
			}
			writeFailing_ = false;
			unsaved_ = false;
			return true;
		}
	} catch (const std::exception &failure) {
		problem = failure.what();
	}
	// Logged when failing starts, not at every retry, so a broken disk does not flood the log.
	if (!writeFailing_) {
		log::error(tag, "cannot save ", filePath_, " (", problem,
				"); the values stay in memory and saving is retried");
	}
	writeFailing_ = true;
	nextRetry_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
	return false;
}

void KeyValueStore::flush() {
	if (inFrame_) {
		flushPending_ = true;
		return;
	}
	flushNow();
}

void KeyValueStore::flushNow() {
	flushPending_ = false;
	if (unsaved_ && !directory_.empty()) {
		write();
	}
}

void KeyValueStore::beginFrame() { inFrame_ = true; }

void KeyValueStore::endOfFrame() {
	inFrame_ = false;
	if (flushPending_) {
		flushNow();
		return;
	}
	if (!unsaved_ || directory_.empty()) {
		return;
	}
	if (writeFailing_ && std::chrono::steady_clock::now() < nextRetry_) {
		return;
	}
	write();
}

} // namespace engine
