// What every benchmark program shares: its options, timing, medians and the figure lines.
// A figure is one line on stdout, "name: VALUE [unit] (target <= N)" or ">= N"; a figure
// taken over repeated runs is their median, and its line ends with their spread,
// " [R runs: min A, max B]" (or rounds). Details go to stderr.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zest::bench {

struct Options {
	int rounds = 9;
	int frames = 120;
	// Runs of live play and drawn seasons, each in a fresh game; figures are their medians.
	int runs = 5;
};

// --rounds N, --frames N and --runs N; anything else is left for the program.
Options parseOptions(int p_argc, char **p_argv);
// Whether p_flag (one word, no value) is among the arguments.
bool hasFlag(int p_argc, char **p_argv, const char *p_flag);

double median(std::vector<double> p_values);
double secondsSince(std::chrono::steady_clock::time_point p_start);
// p_relation is "<=" or ">="; p_unit may be empty.
void figure(const std::string &p_name, double p_value, const char *p_unit, const char *p_relation, double p_target);
// The median of p_runs, with their least and greatest at the end of the line; p_runWord names
// one of them there ("run", "round").
void figureOfRuns(const std::string &p_name, const std::vector<double> &p_runs, const char *p_unit, const char *p_relation,
		double p_target, const char *p_runWord = "run");

} // namespace zest::bench
