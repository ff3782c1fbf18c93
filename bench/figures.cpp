/*
 * Turns command-line arguments into bounded run counts, and measured values into result lines on
 * stdout. Both ways of reporting a figure end in the same printing helper; the one for repeated
 * runs first reduces them to a median and passes their spread along as the tail. The functions
 * share no state, so they can be called in any order.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zest::bench {
namespace {

// Three decimals, or three significant digits for small values (a frame's share of its budget).
std::string formatted(double p_value) {
	const double magnitude = std::fabs(p_value);
	// 0.00042 has a floored logarithm of -4, so 6 decimals give 0.000420. Zero is kept out because
	// its logarithm is minus infinity, which no int can hold.
	const int decimals = magnitude > 0 && magnitude < 1 ? std::max(3, 2 - int(std::floor(std::log10(magnitude)))) : 3;
	char text[64];
	std::snprintf(text, sizeof text, "%.*f", decimals, p_value);
	return text;
}

void printFigure(const std::string &p_name, double p_value, const char *p_unit, const char *p_relation, double p_target,
		const std::string &p_tail) {
	std::printf("%s: %s%s%s (target %s %g)%s\n", p_name.c_str(), formatted(p_value).c_str(), *p_unit ? " " : "", p_unit,
			p_relation, p_target, p_tail.c_str());
	// Pushed out at once, so that a figure already printed is not lost in the buffer if the
	// program dies later.
	std::fflush(stdout);
}

} // namespace

Options parseOptions(int p_argc, char **p_argv) {
	Options options;
	for (int i = 1; i < p_argc; ++i) {
		const std::string flag = p_argv[i];
		int *option = flag == "--rounds" ? &options.rounds : flag == "--frames" ? &options.frames : flag == "--runs" ? &options.runs : nullptr;
		// A flag that comes last, with no value after it, is ignored. Text that atoi cannot read
		// gives 0, which is raised to 1.
		if (option && i + 1 < p_argc) {
			*option = std::max(1, std::atoi(p_argv[++i]));
		}
	}
	options.frames = std::max(2, options.frames);
	return options;
}

bool hasFlag(int p_argc, char **p_argv, const char *p_flag) {
	for (int i = 1; i < p_argc; ++i) {
		if (std::string(p_argv[i]) == p_flag) {
			return true;
		}
	}
	return false;
}

double median(std::vector<double> p_values) {
	if (p_values.empty()) {
		return 0;
	}
	std::sort(p_values.begin(), p_values.end());
	// With an even count this is the upper of the two middle values, not their mean: 1, 2, 3, 4
	// gives 3.
	return p_values[p_values.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point p_start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
}

void figure(const std::string &p_name, double p_value, const char *p_unit, const char *p_relation, double p_target) {
	printFigure(p_name, p_value, p_unit, p_relation, p_target, "");
}

void figureOfRuns(const std::string &p_name, const std::vector<double> &p_runs, const char *p_unit, const char *p_relation,
		double p_target, const char *p_runWord) {
	// Without runs there is no least or greatest to dereference, so no line is printed.
	if (p_runs.empty()) {
		return;
	}
	const auto [least, greatest] = std::minmax_element(p_runs.begin(), p_runs.end());
	printFigure(p_name, median(p_runs), p_unit, p_relation, p_target,
			" [" + std::to_string(p_runs.size()) + " " + p_runWord + (p_runs.size() == 1 ? "" : "s") + ": min " + formatted(*least) +
					", max " + formatted(*greatest) + "]");
}

} // namespace zest::bench
