/*
 * Turns a script's text into a list of commands, or into one message with the script's name and
 * the line at fault. readScript cuts the text into lines, wordsOf drops a line's comment and
 * splits the rest into words, and parseCommand checks those against the form of the command.
 * Ranges are checked here as well, and the first mistake ends the reading.
 */
#include "script_reader.h"

#include "engine/input.h"
#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zest {
namespace {

constexpr double kFramesPerSecond = 60.0;
// Counted in characters, not bytes.
constexpr size_t kQuotedCharacters = 80;

bool toNumber(std::string_view p_text, double &r_value) { return engine::readDecimal(p_text, r_value) && std::isfinite(r_value); }

// A number that is also a finite float: screen coordinates and float values of the store.
bool toFloat(std::string_view p_text, float &r_value) {
	// The range is tested before the cast, because converting a double beyond float's range is
	// undefined. 1e39 is refused here although it is a fine double.
	double number = 0;
	if (!toNumber(p_text, number) || std::fabs(number) > double(std::numeric_limits<float>::max())) {
		return false;
	}
	r_value = float(number);
	return true;
}

bool toInteger(std::string_view p_text, std::int64_t &r_value) {
	const char *begin = p_text.data();
	const char *end = begin + p_text.size();
	auto [stop, error] = std::from_chars(begin, end, r_value);
	// The whole word must be used up: "12.5" stops at the point and is refused, and so is a number
	// beyond 64 bits.
	return error == std::errc() && stop == end;
}

// '\r' counts as a blank so that lines ending in CR LF read like the others.
bool isBlank(char p_c) { return p_c == ' ' || p_c == '\t' || p_c == '\r' || p_c == '\v' || p_c == '\f'; }

std::vector<std::string_view> wordsOf(std::string_view p_line) {
	// A # starts a comment even inside a word: "tap shop#2" reads as "tap shop". Without one, find
	// gives npos and substr keeps the whole line.
	p_line = p_line.substr(0, p_line.find('#'));
	std::vector<std::string_view> words;
	size_t at = 0;
	while (at < p_line.size()) {
		while (at < p_line.size() && isBlank(p_line[at])) {
			++at;
		}
		const size_t start = at;
		while (at < p_line.size() && !isBlank(p_line[at])) {
			++at;
		}
		// Blanks at the end of a line leave start at the end too, and must not add an empty word.
		if (at > start) {
			words.push_back(p_line.substr(start, at - start));
		}
	}
	return words;
}

// Fills r_command from one line's words; returns what is wrong, or "" when it is a command.
std::string parseCommand(const std::vector<std::string_view> &p_words, ScriptCommand &r_command) {
	// Needs at least one word; readScript skips lines that have none.
	const std::string_view name = p_words[0];
	const size_t arguments = p_words.size() - 1;
	auto usage = [](const char *p_form) { return std::string("usage: ") + p_form; };
	// Marks the command as aimed at a point before the numbers are read. If they are wrong the
	// mark does no harm, since readScript drops a command that fails.
	auto point = [&](size_t p_first) {
		r_command.atPoint = true;
		return toFloat(p_words[p_first], r_command.point.x) && toFloat(p_words[p_first + 1], r_command.point.y);
	};
	if (name == "wait") {
		double seconds = 0;
		if (arguments != 1 || !toNumber(p_words[1], seconds) || seconds < 0) return usage("wait SECONDS");
		// A tiny allowance, so that 0.1 s is 6 frames although 0.1 × 60 is a hair above 6.
		const double frames = std::ceil(seconds * kFramesPerSecond - 1e-9);
		// Compared as a double, before the cast, since a wait of 1e300 seconds would not fit the
		// integer.
		if (frames > double(kMaxScriptFrames)) return usage("wait SECONDS (at most a day)");
		r_command.kind = ScriptCommandKind::Frames;
		// Part frames round up: 0.01 s is 0.6 of a frame and becomes 1, while a wait of 0 stays 0.
		r_command.count = std::int64_t(std::max(frames, 0.0));
		return {};
	}
	if (name == "frames") {
		r_command.kind = ScriptCommandKind::Frames;
		if (arguments != 1 || !toInteger(p_words[1], r_command.count) || r_command.count < 0
				|| r_command.count > kMaxScriptFrames) {
			return usage("frames N");
		}
		return {};
	}
	if (name == "tap" || name == "down") {
		r_command.kind = name == "tap" ? ScriptCommandKind::Tap : ScriptCommandKind::Down;
		// A single word is taken as a name even if it is a number, so "tap 5" means the name "5".
		if (arguments == 1) {
			r_command.name = p_words[1];
			return {};
		}
		if (arguments == 2 && point(1)) return {};
		return usage(name == "tap" ? "tap NAME | tap X Y" : "down NAME | down X Y");
	}
	if (name == "move") {
		r_command.kind = ScriptCommandKind::Move;
		if (arguments != 2 || !point(1)) return usage("move X Y");
		return {};
	}
	if (name == "up") {
		r_command.kind = ScriptCommandKind::Up;
		return arguments == 0 ? std::string() : usage("up");
	}
	if (name == "key") {
		r_command.kind = ScriptCommandKind::Key;
		if (arguments == 1 && p_words[1] == "back") {
			// The word becomes its key code, so both forms leave the same kind of command.
			r_command.count = engine::keys::back;
			return {};
		}
		if (arguments != 1 || !toInteger(p_words[1], r_command.count) || r_command.count < 0 || r_command.count > 1000000) {
			return usage("key back | key CODE");
		}
		return {};
	}
	if (name == "background" || name == "foreground") {
		r_command.kind = name == "background" ? ScriptCommandKind::Background : ScriptCommandKind::Foreground;
		return arguments == 0 ? std::string() : usage(name == "background" ? "background" : "foreground");
	}
	if (name == "seed") {
		r_command.kind = ScriptCommandKind::Seed;
		// The count is signed, so the largest seed here is 9223372036854775807, half the range
		// that --seed takes.
		if (arguments != 1 || !toInteger(p_words[1], r_command.count) || r_command.count < 0) return usage("seed N");
		return {};
	}
	if (name == "set") {
		r_command.kind = ScriptCommandKind::Set;
		if (arguments != 3) return usage("set KEY int|bool|float|double VALUE");
		r_command.name = p_words[1];
		const std::string_view type = p_words[2];
		const std::string_view text = p_words[3];
		std::int64_t integer = 0;
		double number = 0;
		// Each branch tests the type and its text together, so a value that does not fit, such as
		// "int 2.5" or "int 3000000000", falls through to the usage message at the end. A double
		// holds each 32-bit integer exactly.
		if (type == "int" && toInteger(text, integer) && integer >= INT32_MIN && integer <= INT32_MAX) {
			r_command.valueType = ScriptValueType::Int;
			r_command.value = double(integer);
		} else if (type == "bool" && (text == "true" || text == "false" || text == "1" || text == "0")) {
			r_command.valueType = ScriptValueType::Bool;
			r_command.value = text == "true" || text == "1" ? 1 : 0;
		} else if (float single = 0; type == "float" && toNumber(text, number)) {
			// The text is a number but may be too large for a float, which gets a message that
			// names the range.
			if (!toFloat(text, single)) {
				return usage("set KEY float VALUE (VALUE from -3.4e38 to 3.4e38)");
			}
			r_command.valueType = ScriptValueType::Float;
			// Keeps the float's rounding: 0.1 is stored as about 0.1000000015.
			r_command.value = single;
		} else if (type == "double" && toNumber(text, number)) {
			r_command.valueType = ScriptValueType::Double;
			r_command.value = number;
		} else {
			return usage("set KEY int|bool|float|double VALUE");
		}
		return {};
	}
	struct Named {
		const char *word;
		ScriptCommandKind kind;
		const char *form;
	};
	// These commands take exactly one word and keep it unchanged, so they share one check and
	// differ only in kind and usage text.
	for (const Named &named : {Named{"scene", ScriptCommandKind::Scene, "scene NAME"},
				 Named{"screenshot", ScriptCommandKind::Screenshot, "screenshot FILE"},
				 Named{"dump", ScriptCommandKind::Dump, "dump FILE"}, Named{"store", ScriptCommandKind::Store, "store FILE"}}) {
		if (name == named.word) {
			r_command.kind = named.kind;
			if (arguments != 1) return usage(named.form);
			r_command.name = p_words[1];
			return {};
		}
	}
	return "unknown command " + quotedWord(name);
}

} // namespace

std::string quotedWord(std::string_view p_word) {
	size_t characters = 0;
	size_t cut = 0;
	// cut counts bytes while characters counts what is read as one character: 100 two-byte letters
	// are cut after 80 of them, at byte 160.
	while (cut < p_word.size() && characters < kQuotedCharacters) {
		const unsigned char lead = static_cast<unsigned char>(p_word[cut++]);
		// A UTF-8 sequence is whole or not cut; a run of stray continuation bytes is no character.
		size_t continuation = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
		// Stops at a byte that does not continue the sequence, so a broken one does not swallow
		// the letter after it.
		while (continuation-- > 0 && cut < p_word.size() && (static_cast<unsigned char>(p_word[cut]) & 0xC0) == 0x80) {
			++cut;
		}
		++characters;
	}
	std::string quoted = "'" + std::string(p_word.substr(0, cut));
	// A word of exactly 80 characters has been used up by now and gets no mark of a cut.
	if (cut < p_word.size()) {
		quoted += "\xE2\x80\xA6";
	}
	return quoted + "'";
}

// r_error is written only on failure, and r_commands then still holds the commands from the lines
// before the mistake.
bool readScript(std::string_view p_text, std::string_view p_nameForMessages, std::vector<ScriptCommand> &r_commands,
		std::string &r_error) {
	r_commands.clear();
	int number = 0;
	while (!p_text.empty()) {
		const size_t end = p_text.find('\n');
		const std::string_view line = p_text.substr(0, end);
		// The last line may lack a newline. npos + 1 would wrap to 0, remove nothing and keep the
		// loop on the same line for ever.
		p_text.remove_prefix(end == std::string_view::npos ? p_text.size() : end + 1);
		// Counted before empty lines are skipped, so that the number matches the line in the
		// script.
		++number;
		const std::vector<std::string_view> words = wordsOf(line);
		if (words.empty()) {
			continue;
		}
		ScriptCommand command;
		command.line = number;
		const std::string problem = parseCommand(words, command);
		if (!problem.empty()) {
			r_error = std::string(p_nameForMessages) + ":" + std::to_string(number) + ": " + problem;
			return false;
		}
		r_commands.push_back(std::move(command));
	}
	return true;
}

} // namespace zest
