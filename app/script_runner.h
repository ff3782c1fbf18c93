// ScriptRunner: runs an automation script in a headless game, one command a line ("#"
// starts a comment): wait, frames, tap, down, move, up, key, background, foreground, seed,
// set, scene, screenshot, dump, store. The whole script is read first (ScriptReader), so a
// line that is no command stops the run before anything happens. Time passes only as the
// script says, in frames of exactly 1/60 s. The run ends at the end of the script, or earlier
// when the game ends the application; a bad command ends it with one line naming the script
// line.
#pragma once

#include "engine/ref.h"
#include "engine/scene.h"
#include "script_reader.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zest {

struct AutomationHooks {
	// Builds a new scene by its script name ("menu", "game-new", "showcase", ...).
	std::map<std::string, std::function<engine::RefPtr<engine::Scene>()>> scenes;
	// The game's recorded scene number, for dumps.
	std::function<int()> sceneNumber;
};

class ScriptRunner {
public:
	explicit ScriptRunner(AutomationHooks p_hooks) : hooks_(std::move(p_hooks)) {}

	// 0 when the script ran to its end (or the game ended); 2 on a script error.
	int runFile(const std::filesystem::path &p_script);
	int runText(const std::string &p_text, const std::string &p_nameForMessages);
	const std::string &lastError() const { return error_; }

private:
	bool execute(const ScriptCommand &p_command, std::string &r_error);
	void runFrames(std::int64_t p_count);
	int fail(std::string p_error);

	AutomationHooks hooks_;
	std::string error_;
};

} // namespace zest
