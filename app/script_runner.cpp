#include "script_runner.h"

#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "scene_dump.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

namespace zest {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kFramesPerSecond = 60.0;
// A script asks for at most a simulated day of frames at once.
constexpr long kMaxFrames = 60L * 60 * 60 * 24;

bool toNumber(const std::string &p_text, double &r_value) {
	const char *begin = p_text.data();
	const char *end = begin + p_text.size();
	auto [stop, error] = std::from_chars(begin, end, r_value);
	return error == std::errc() && stop == end && std::isfinite(r_value);
}

bool toInteger(const std::string &p_text, long long &r_value) {
	const char *begin = p_text.data();
	const char *end = begin + p_text.size();
	auto [stop, error] = std::from_chars(begin, end, r_value);
	return error == std::errc() && stop == end;
}

bool toPoint(const std::vector<std::string> &p_words, engine::Vec2 &r_point) {
	double x = 0, y = 0;
	if (p_words.size() != 3 || !toNumber(p_words[1], x) || !toNumber(p_words[2], y)) {
		return false;
	}
	r_point = {float(x), float(y)};
	return true;
}

bool writeFile(const std::string &p_path, const std::string &p_text, std::string &r_error) {
	std::ofstream out(p_path, std::ios::binary | std::ios::trunc);
	out << p_text;
	out.close();
	if (!out) {
		r_error = "cannot write '" + p_path + "'";
		return false;
	}
	return true;
}

std::vector<std::string> words(const std::string &p_line) {
	std::string text = p_line.substr(0, p_line.find('#'));
	std::istringstream in(text);
	std::vector<std::string> result;
	std::string word;
	while (in >> word) {
		result.push_back(word);
	}
	return result;
}

} // namespace

int ScriptRunner::runFile(const std::filesystem::path &p_script) {
	std::ifstream in(p_script, std::ios::binary);
	if (!in) {
		error_ = p_script.string() + ": cannot read the script";
		std::cerr << "zestorama: " << error_ << "\n";
		return 2;
	}
	std::ostringstream text;
	text << in.rdbuf();
	return runText(text.str(), p_script.string());
}

int ScriptRunner::runText(const std::string &p_text, const std::string &p_nameForMessages) {
	std::istringstream lines(p_text);
	std::string line;
	int number = 0;
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	while (std::getline(lines, line)) {
		++number;
		if (director.isEnding()) {
			break;
		}
		const std::vector<std::string> command = words(line);
		if (command.empty()) {
			continue;
		}
		std::string error;
		if (!execute(command, error)) {
			error_ = p_nameForMessages + ":" + std::to_string(number) + ": " + error;
			std::cerr << "zestorama: " << error_ << "\n";
			return 2;
		}
	}
	return 0;
}

void ScriptRunner::runFrames(long p_count) {
	engine::Platform &platform = engine::Platform::getInstance();
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	for (long i = 0; i < p_count && !director.isEnding(); ++i) {
		platform.stepFrame(kFrameSeconds);
	}
}

bool ScriptRunner::execute(const std::vector<std::string> &p_words, std::string &r_error) {
	const std::string &name = p_words[0];
	const size_t arguments = p_words.size() - 1;
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	engine::InputDispatcher &input = director.input();
	auto usage = [&](const char *p_form) {
		r_error = std::string("usage: ") + p_form;
		return false;
	};

	if (name == "wait") {
		double seconds = 0;
		if (arguments != 1 || !toNumber(p_words[1], seconds) || seconds < 0) return usage("wait SECONDS");
		// A tiny allowance, so that 0.1 s is 6 frames although 0.1 × 60 is a hair above 6.
		const double frames = std::ceil(seconds * kFramesPerSecond - 1e-9);
		if (frames > double(kMaxFrames)) return usage("wait SECONDS (at most a day)");
		runFrames(long(frames));
		return true;
	}
	if (name == "frames") {
		long long count = 0;
		if (arguments != 1 || !toInteger(p_words[1], count) || count < 0 || count > kMaxFrames) return usage("frames N");
		runFrames(long(count));
		return true;
	}
	if (name == "tap" || name == "down") {
		engine::Vec2 point;
		if (arguments == 1) {
			engine::Node *node = findTopmostVisibleNode(p_words[1]);
			if (!node) {
				r_error = "no visible node named '" + p_words[1] + "'";
				return false;
			}
			const engine::Size content = node->getContentSize();
			point = node->convertToWorldSpace({content.width / 2, content.height / 2});
		} else if (!toPoint(p_words, point)) {
			return usage(name == "tap" ? "tap NAME | tap X Y" : "down NAME | down X Y");
		}
		input.touchDown(point);
		if (name == "tap") {
			input.touchUp(point);
		}
		return true;
	}
	if (name == "move") {
		engine::Vec2 point;
		if (!toPoint(p_words, point)) return usage("move X Y");
		input.touchMove(point);
		return true;
	}
	if (name == "up") {
		if (arguments != 0) return usage("up");
		if (!input.isTouching()) {
			r_error = "up without a touch down";
			return false;
		}
		input.touchUp(input.currentTouchLocation());
		return true;
	}
	if (name == "key") {
		long long code = 0;
		if (arguments != 1) return usage("key back | key CODE");
		if (p_words[1] == "back") {
			code = engine::keys::back;
		} else if (!toInteger(p_words[1], code) || code < 0 || code > 1000000) {
			return usage("key back | key CODE");
		}
		input.keyReleased(int(code));
		return true;
	}
	if (name == "background" || name == "foreground") {
		if (arguments != 0) return usage(name.c_str());
		if (name == "background") {
			engine::Platform::getInstance().enterBackground();
		} else {
			engine::Platform::getInstance().enterForeground();
		}
		return true;
	}
	if (name == "seed") {
		long long seed = 0;
		if (arguments != 1 || !toInteger(p_words[1], seed) || seed < 0) return usage("seed N");
		engine::random::seed(uint64_t(seed));
		return true;
	}
	if (name == "set") {
		if (arguments != 3) return usage("set KEY int|bool|float|double VALUE");
		engine::KeyValueStore &store = engine::KeyValueStore::getInstance();
		const std::string &key = p_words[1];
		const std::string &type = p_words[2];
		const std::string &text = p_words[3];
		double number = 0;
		long long integer = 0;
		if (type == "int" && toInteger(text, integer) && integer >= INT32_MIN && integer <= INT32_MAX) {
			store.setInteger(key, int(integer));
		} else if (type == "bool" && (text == "true" || text == "false" || text == "1" || text == "0")) {
			store.setBool(key, text == "true" || text == "1");
		} else if (type == "float" && toNumber(text, number)) {
			if (std::fabs(number) > double(std::numeric_limits<float>::max())) {
				return usage("set KEY float VALUE (VALUE from -3.4e38 to 3.4e38)");
			}
			store.setFloat(key, float(number));
		} else if (type == "double" && toNumber(text, number)) {
			store.setDouble(key, number);
		} else {
			return usage("set KEY int|bool|float|double VALUE");
		}
		return true;
	}
	if (name == "scene") {
		if (arguments != 1) return usage("scene NAME");
		auto factory = hooks_.scenes.find(p_words[1]);
		if (factory == hooks_.scenes.end()) {
			std::string known;
			for (const auto &entry : hooks_.scenes) known += (known.empty() ? "" : ", ") + entry.first;
			r_error = "unknown scene '" + p_words[1] + "' (known: " + known + ")";
			return false;
		}
		engine::RefPtr<engine::Scene> scene = factory->second();
		if (!scene) {
			r_error = "scene '" + p_words[1] + "' could not be built";
			return false;
		}
		director.replaceSceneNow(scene);
		return true;
	}
	if (name == "screenshot") {
		if (arguments != 1) return usage("screenshot FILE");
		if (!engine::Platform::getInstance().saveScreenshot(p_words[1])) {
			r_error = "cannot write the screenshot '" + p_words[1] + "'";
			return false;
		}
		return true;
	}
	if (name == "dump") {
		if (arguments != 1) return usage("dump FILE");
		return writeFile(p_words[1], dumpRunningScene(hooks_.sceneNumber ? hooks_.sceneNumber() : 0), r_error);
	}
	if (name == "store") {
		if (arguments != 1) return usage("store FILE");
		return writeFile(p_words[1], engine::KeyValueStore::getInstance().toJson() + "\n", r_error);
	}
	r_error = "unknown command '" + name + "'";
	return false;
}

} // namespace zest
