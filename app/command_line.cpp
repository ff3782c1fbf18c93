/*
 * Turns the argument list into a CommandLine or into one error sentence. parseCommandLine walks
 * the list once from left to right, and an option with a value also consumes the argument after
 * it, whatever that looks like. The first wrong argument ends the walk and drops the options read
 * so far. Nothing is printed here: the caller shows the error with the usage text.
 */
#include "command_line.h"

#include <charconv>

namespace zest {
namespace {

// Reads whole decimal pixels on both sides of the first 'x'; r_size is written only on success.
bool parseSize(const std::string &p_text, engine::Size &r_size) {
	const size_t x = p_text.find('x');
	if (x == std::string::npos) {
		return false;
	}
	int width = 0;
	int height = 0;
	const char *begin = p_text.data();
	const char *middle = begin + x;
	const char *end = begin + p_text.size();
	auto [widthEnd, widthError] = std::from_chars(begin, middle, width);
	auto [heightEnd, heightError] = std::from_chars(middle + 1, end, height);
	// Both stopping points are compared so that digits fill each side: "1280x720" stops at the x
	// and at the end of the text, while "1280x720px" stops early and is refused.
	if (widthError != std::errc() || heightError != std::errc() || widthEnd != middle || heightEnd != end) {
		return false;
	}
	// Both bounds are allowed sizes. from_chars accepts a minus sign for an int, so the lower
	// bound also turns negative sizes away.
	if (width < 16 || height < 16 || width > 8192 || height > 8192) {
		return false;
	}
	r_size = {float(width), float(height)};
	return true;
}

} // namespace

std::string usageText() {
	return "usage: zestorama [--size WxH] [--fullscreen] [--data-dir DIR] [--assets DIR]\n"
		   "                 [--headless] [--seed N] [--script FILE] [--verbose] [--help] [--version]\n";
}

std::string helpText() {
	return "Zestorama: run a lemonade stand for a season of 30 days.\n\n" + usageText() +
			"\n"
			"  --size WxH        window size in pixels (default 1280x720; 720x1280 is portrait); the\n"
			"                    height of the 3:2 to 16:9 stage in it picks the picture set\n"
			"  --fullscreen      fill the screen\n"
			"  --data-dir DIR    where the saved game lives (default $XDG_DATA_HOME/zestorama)\n"
			"  --assets DIR      the asset folder (default: the installed or built assets)\n"
			"  --headless        no window and no sound: run a script in fixed 1/60 s frames\n"
			"  --seed N          make the random source repeatable\n"
			"  --script FILE     the script to run (with --headless)\n"
			"  --verbose         write debug lines to the log\n"
			"  --help            show this text\n"
			"  --version         show the version\n"
			"\nMouse or touch plays; Escape is the Back key.\n";
}

ParseResult parseCommandLine(const std::vector<std::string> &p_arguments) {
	CommandLine options;
	auto fail = [](std::string p_error) { return ParseResult{std::nullopt, std::move(p_error)}; };
	for (size_t i = 0; i < p_arguments.size(); ++i) {
		const std::string &argument = p_arguments[i];
		// Moves i onto the value, so that the loop's own ++i goes on to the next option. If the
		// option is the last argument, i and r_value stay as they are.
		auto value = [&](std::string &r_value) {
			if (i + 1 >= p_arguments.size()) {
				return false;
			}
			r_value = p_arguments[++i];
			return true;
		};
		std::string text;
		if (argument == "--size") {
			if (!value(text) || !parseSize(text, options.frameSize)) {
				return fail("--size needs WIDTHxHEIGHT, each 16 to 8192 pixels");
			}
		} else if (argument == "--fullscreen") {
			options.fullscreen = true;
		} else if (argument == "--data-dir") {
			if (!value(text) || text.empty()) {
				return fail("--data-dir needs a folder");
			}
			options.dataDirectory = text;
		} else if (argument == "--assets") {
			// An empty folder is refused because findAssets takes an empty path to mean that none
			// was given.
			if (!value(text) || text.empty()) {
				return fail("--assets needs a folder");
			}
			options.assetRoot = text;
		} else if (argument == "--headless") {
			options.headless = true;
		} else if (argument == "--seed") {
			uint64_t seed = 0;
			if (!value(text)) {
				return fail("--seed needs a number");
			}
			// Unsigned reading refuses a minus sign, and a number too large for 64 bits gives an
			// error instead of wrapping round.
			auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
			if (error != std::errc() || end != text.data() + text.size()) {
				return fail("--seed needs a whole number, not '" + text + "'");
			}
			options.seed = seed;
		} else if (argument == "--script") {
			if (!value(text) || text.empty()) {
				return fail("--script needs a file");
			}
			options.script = text;
		} else if (argument == "--verbose") {
			options.verbose = true;
		} else if (argument == "--help" || argument == "-h") {
			options.help = true;
		} else if (argument == "--version") {
			options.version = true;
		} else {
			return fail("unknown option '" + argument + "'");
		}
	}
	// Checked after the walk, so that --script may stand before or after --headless.
	if (!options.script.empty() && !options.headless) {
		return fail("--script runs only with --headless");
	}
	return ParseResult{options, {}};
}

} // namespace zest
