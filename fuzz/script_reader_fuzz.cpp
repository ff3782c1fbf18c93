// Any bytes as an automation script: reading must never crash, hang or throw; it stops at a bad
// line with one short message naming that line, and every command it gives is within the ranges
// the runner relies on.
#include "script_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *p_data, std::size_t p_size) {
	const std::string_view text(reinterpret_cast<const char *>(p_data), p_size);
	std::vector<zest::ScriptCommand> commands;
	std::string error;
	const bool read = zest::readScript(text, "fuzz.txt", commands, error);
	size_t lines = 1;
	for (char c : text) {
		lines += c == '\n' ? 1 : 0;
	}
	if (!read) {
		// The name, the line number and the complaint, with at most 80 characters of any word
		// (4 bytes each in UTF-8) and the longest usage text.
		if (!error.starts_with("fuzz.txt:") || error.size() > 9 + 20 + 2 + 80 * 4 + 120) {
			__builtin_trap();
		}
	}
	int previous = 0;
	for (const zest::ScriptCommand &command : commands) {
		if (command.line <= previous || size_t(command.line) > lines) {
			__builtin_trap();
		}
		previous = command.line;
		if (!std::isfinite(command.point.x) || !std::isfinite(command.point.y) || !std::isfinite(command.value)) {
			__builtin_trap();
		}
		switch (command.kind) {
			case zest::ScriptCommandKind::Frames:
				if (command.count < 0 || command.count > zest::kMaxScriptFrames) __builtin_trap();
				break;
			case zest::ScriptCommandKind::Key:
				if (command.count < 0 || command.count > 1000000) __builtin_trap();
				break;
			case zest::ScriptCommandKind::Seed:
				if (command.count < 0) __builtin_trap();
				break;
			case zest::ScriptCommandKind::Set:
				if (command.name.empty()
						|| (command.valueType == zest::ScriptValueType::Int
								&& (command.value < INT32_MIN || command.value > INT32_MAX || command.value != std::trunc(command.value)))) {
					__builtin_trap();
				}
				break;
			case zest::ScriptCommandKind::Tap:
			case zest::ScriptCommandKind::Down:
				if (!command.atPoint && command.name.empty()) __builtin_trap();
				break;
			default: break;
		}
	}
	return 0;
}
