// A scripted run whose dumps are named: each "dump NAME" line of the script writes NAME.json in
// the test's folder, read back with dump(NAME).
#pragma once

#include "game_dump.h"
#include "run_game.h"

#include <regex>

namespace zest::testing {

class ScriptedTest : public GameRunTest {
protected:
	void play(const std::string &p_script, const std::string &p_options = "--seed 7 --size 1280x720") {
		const GameRun result =
				runScript(std::regex_replace(p_script, std::regex("(^|\n)dump (\\w+)(?=\n)"), "$1dump $2.json"), p_options);
		ASSERT_EQ(result.status, 0) << result.errors;
	}
	Dump dump(const std::string &p_name) const { return Dump::fromFile(file(p_name + ".json").string()); }
	Json store() const { return Json::parse(read(file("data/store.json"))); }
};

} // namespace zest::testing
