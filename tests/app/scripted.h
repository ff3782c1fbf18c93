// A scripted run whose dumps are named: each "dump NAME" line of the script writes NAME.json in
// the test's folder, read back with dump(NAME).
#pragma once

#include "game_dump.h"
#include "run_game.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace zest::testing {

class ScriptedTest : public GameRunTest {
protected:
	void play(const std::string &p_script, const std::string &p_options = "--seed 7 --size 1280x720") {
		const GameRun result = runScript(namedDumps(p_script), p_options);
		ASSERT_EQ(result.status, 0) << result.errors;
	}
	// "dump NAME" lines of a plain word become "dump NAME.json". (Line by line: std::regex
	// recurses once a character and overflows the stack on long scripts.)
	static std::string namedDumps(const std::string &p_script) {
		std::istringstream lines(p_script);
		std::string out, line;
		while (std::getline(lines, line)) {
			const bool word = line.size() > 5 && line.compare(0, 5, "dump ") == 0 &&
					std::all_of(line.begin() + 5, line.end(), [](char p_c) { return std::isalnum((unsigned char)p_c) || p_c == '_'; });
			out += line + (word ? ".json" : "") + "\n";
		}
		return out;
	}
	Dump dump(const std::string &p_name) const { return Dump::fromFile(file(p_name + ".json").string()); }
	Json store() const { return Json::parse(read(file("data/store.json"))); }
};

} // namespace zest::testing
