/*
 * Carries out a parsed script on the running game, reaching it through the engine's singletons and
 * the scene factories in hooks_. Control goes from runFile, which reads the text, to runText,
 * which parses it whole and then hands the commands to execute one at a time. A command that fails
 * leaves its reason in an error string; runText puts the script's name and line before it, and
 * fail stores, prints and turns it into the exit code. Game time moves only in runFrames, so input
 * sent by other commands waits there for the frames that follow.
 */
#include "script_runner.h"

#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "engine/whole_file.h"
#include "game/crowd.h"
#include "scene_dump.h"

#include <iostream>

namespace zest {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

bool writeOutput(const std::string &p_path, const std::string &p_text, std::string &r_error) {
	std::string reason;
	if (!engine::writeWholeFile(p_path, p_text, reason)) {
		r_error = "cannot write " + quotedWord(p_path) + " (" + reason + ")";
		return false;
	}
	return true;
}

// Input from a script opens the next frame, as a real frame's input does: a save that a tap
// starts is written whole when that frame ends. Touches are in window coordinates, as the
// platform's are, and reach the stage through the same mapping.
engine::WindowInput &frameTouches() {
	engine::KeyValueStore::getInstance().beginFrame();
	return engine::SceneDirector::getInstance().windowInput();
}

} // namespace

// Returns the code 2 itself, so that a caller can report and leave in one statement; the message
// stays readable through lastError.
int ScriptRunner::fail(std::string p_error) {
	error_ = std::move(p_error);
	std::cerr << "zestorama: " << error_ << "\n";
	return 2;
}

int ScriptRunner::runFile(const std::filesystem::path &p_script) {
	std::string text;
	std::string reason;
	// Only a missing file gets its reason here; the other failures keep the one that
	// readRegularFile wrote.
	switch (engine::readRegularFile(p_script, kMaxScriptBytes, text, reason)) {
		case engine::ReadResult::Read: return runText(text, p_script.string());
		case engine::ReadResult::Missing: reason = "no such file"; break;
		case engine::ReadResult::Unreadable:
		case engine::ReadResult::Failed: break;
	}
	return fail(p_script.string() + ": cannot read the script (" + reason + ")");
}

int ScriptRunner::runText(const std::string &p_text, const std::string &p_nameForMessages) {
	std::vector<ScriptCommand> commands;
	std::string error;
	// The whole text is parsed before the loop starts, so a bad last line means that not even the
	// first command has run. The reader's error already carries name and line, and is passed on as
	// it is.
	if (!readScript(p_text, p_nameForMessages, commands, error)) {
		return fail(error);
	}
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	for (const ScriptCommand &command : commands) {
		// Asked before each command, because the one before may have ended the game. What remains
		// of the script is then skipped and the result is still 0.
		if (director.isEnding()) {
			break;
		}
		if (!execute(command, error)) {
			return fail(p_nameForMessages + ":" + std::to_string(command.line) + ": " + error);
		}
	}
	return 0;
}

void ScriptRunner::runFrames(std::int64_t p_count) {
	engine::Platform &platform = engine::Platform::getInstance();
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	// Also asked before each frame, so a long wait stops as soon as the game ends instead of
	// stepping on to p_count.
	for (std::int64_t i = 0; i < p_count && !director.isEnding(); ++i) {
		platform.stepFrame(kFrameSeconds);
	}
}

bool ScriptRunner::execute(const ScriptCommand &p_command, std::string &r_error) {
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	switch (p_command.kind) {
		case ScriptCommandKind::Frames: runFrames(p_command.count); return true;
		case ScriptCommandKind::Tap:
		case ScriptCommandKind::Down: {
			engine::Vec2 point = p_command.point;
			// A name is looked up when the command runs, so it can find a node that earlier
			// commands brought up. A point from the script is taken as window coordinates and
			// skips the conversion below.
			if (!p_command.atPoint) {
				engine::Node *node = findTopmostVisibleNode(p_command.name);
				if (!node) {
					r_error = "no visible node named " + quotedWord(p_command.name);
					return false;
				}
				// Where it shows: its centre on the stage, placed in the window.
				const engine::Size content = node->getContentSize();
				point = director.stageToWindow(node->convertToWorldSpace({content.width / 2, content.height / 2}));
			}
			engine::WindowInput &input = frameTouches();
			input.touchDown(point);
			// A tap goes down and up at one point with no frame stepped between the two.
			if (p_command.kind == ScriptCommandKind::Tap) {
				input.touchUp(point);
			}
			return true;
		}
		case ScriptCommandKind::Move: frameTouches().touchMove(p_command.point); return true;
		case ScriptCommandKind::Up: {
			engine::WindowInput &input = director.windowInput();
			// Checked before frameTouches, so that a refused "up" does not open a frame in the
			// store. The command has no point of its own: the touch is lifted where it last was.
			if (!input.isTouching()) {
				r_error = "up without a touch down";
				return false;
			}
			frameTouches().touchUp(input.currentTouchLocation());
			return true;
		}
		case ScriptCommandKind::Key:
			// Keys do not go through the window's touch input, so the store's frame is opened here
			// directly, as frameTouches does for touches.
			engine::KeyValueStore::getInstance().beginFrame();
			director.input().keyReleased(int(p_command.count));
			return true;
		case ScriptCommandKind::Background: engine::Platform::getInstance().enterBackground(); return true;
		case ScriptCommandKind::Foreground: engine::Platform::getInstance().enterForeground(); return true;
		case ScriptCommandKind::Seed:
			// The engine and the crowd are seeded separately; both get the script's number.
			engine::random::seed(uint64_t(p_command.count));
			crowd::seed(uint64_t(p_command.count));
			return true;
		case ScriptCommandKind::Set: {
			engine::KeyValueStore &store = engine::KeyValueStore::getInstance();
			switch (p_command.valueType) {
				// The value travels as a double, which holds every 32-bit int exactly, so the cast
				// back loses nothing.
				case ScriptValueType::Int: store.setInteger(p_command.name, int(p_command.value)); break;
				case ScriptValueType::Bool: store.setBool(p_command.name, p_command.value != 0); break;
				case ScriptValueType::Float: store.setFloat(p_command.name, float(p_command.value)); break;
				case ScriptValueType::Double: store.setDouble(p_command.name, p_command.value); break;
			}
			return true;
		}
		case ScriptCommandKind::Scene: {
			auto factory = hooks_.scenes.find(p_command.name);
			if (factory == hooks_.scenes.end()) {
				std::string known;
				// The map is sorted by name, so the list is too: with "showcase" and "menu" it
				// reads "menu, showcase".
				for (const auto &entry : hooks_.scenes) known += (known.empty() ? "" : ", ") + entry.first;
				r_error = "unknown scene " + quotedWord(p_command.name) + " (known: " + known + ")";
				return false;
			}
			engine::RefPtr<engine::Scene> scene = factory->second();
			if (!scene) {
				r_error = "scene " + quotedWord(p_command.name) + " could not be built";
				return false;
			}
			director.replaceSceneNow(scene);
			return true;
		}
		case ScriptCommandKind::Screenshot: {
			std::string reason;
			if (!engine::Platform::getInstance().saveScreenshot(p_command.name, &reason)) {
				r_error = "cannot write the screenshot " + quotedWord(p_command.name) + " (" + reason + ")";
				return false;
			}
			return true;
		}
		case ScriptCommandKind::Dump:
			// The scene number hook may be left unset; calling an empty std::function would throw,
			// so 0 stands in for it.
			return writeOutput(p_command.name, dumpRunningScene(hooks_.sceneNumber ? hooks_.sceneNumber() : 0), r_error);
		case ScriptCommandKind::Store:
			return writeOutput(p_command.name, engine::KeyValueStore::getInstance().toJson() + "\n", r_error);
	}
	// Each case above returns, so only a kind that the switch does not list gets here.
	r_error = "unknown command";
	return false;
}

} // namespace zest
