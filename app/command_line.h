// The launcher's command line:
//   zestorama [--size WxH] [--fullscreen] [--data-dir DIR] [--assets DIR]
//             [--headless] [--seed N] [--script FILE] [--verbose] [--help] [--version]
#pragma once

#include "engine/math.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zest {

struct CommandLine {
	engine::Size frameSize{1280, 720};
	bool fullscreen = false;
	std::filesystem::path dataDirectory;
	std::filesystem::path assetRoot;
	bool headless = false;
	std::optional<uint64_t> seed;
	std::filesystem::path script;
	bool verbose = false;
	bool help = false;
	bool version = false;
};

struct ParseResult {
	std::optional<CommandLine> options; // empty when the arguments are wrong
	std::string error;                  // what was wrong, for the usage message
};

ParseResult parseCommandLine(const std::vector<std::string> &p_arguments);
std::string usageText();
std::string helpText();

} // namespace zest
