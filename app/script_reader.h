// ScriptReader: turns the text of an automation script into commands, one a line ("#" starts a
// comment), checking each line's form (the command's name, the count and kind of its words, the
// ranges of its numbers) without a running game, so that it can be tested and fuzzed on its own.
// What needs the game (a node by name, a scene by name, an output file) is the ScriptRunner's to
// check when it runs the command. Plain functions over plain data.
#pragma once

#include "engine/math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

enum class ScriptCommandKind {
	Frames,     // wait S and frames N: frames of 1/60 s
	Tap,        // tap NAME | tap X Y
	Down,       // down NAME | down X Y
	Move,       // move X Y
	Up,         // up
	Key,        // key back | key CODE
	Background, // background
	Foreground, // foreground
	Seed,       // seed N
	Set,        // set KEY int|bool|float|double VALUE
	Scene,      // scene NAME
	Screenshot, // screenshot FILE
	Dump,       // dump FILE
	Store,      // store FILE
};

enum class ScriptValueType { Int, Bool, Float, Double };

struct ScriptCommand {
	int line = 0; // from 1
	ScriptCommandKind kind = ScriptCommandKind::Frames;
	// The node, scene, output file or store key the command names.
	std::string name;
	// tap, down and move at a screen point rather than on a node.
	bool atPoint = false;
	engine::Vec2 point;
	// frames to run, key code or seed.
	std::int64_t count = 0;
	// set: the type and the value (an int, 0 or 1 for a bool, a float or a double).
	ScriptValueType valueType = ScriptValueType::Int;
	double value = 0;
};

// A script asks for at most a simulated day of frames at once.
inline constexpr std::int64_t kMaxScriptFrames = 60LL * 60 * 60 * 24;
// Longer scripts are refused unread.
inline constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;

// Reads every line of p_text. On the first line that is not a command, stops and returns false
// with r_error = "p_nameForMessages:LINE: what is wrong" (r_commands then holds the lines before).
bool readScript(std::string_view p_text, std::string_view p_nameForMessages, std::vector<ScriptCommand> &r_commands,
		std::string &r_error);

// p_word as an error line quotes it: in single quotes, cut to its first 80 characters (whole
// UTF-8 sequences) with "…" when longer, so that a hostile script cannot make a huge line.
std::string quotedWord(std::string_view p_word);

} // namespace zest
