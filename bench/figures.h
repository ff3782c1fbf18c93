// What every benchmark program shares: its options, timing, medians and the figure lines.
// A figure is one line on stdout, exactly "name: VALUE [unit] (target <= N)" or ">= N";
// details go to stderr.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zest::bench {

struct Options {
	int rounds = 9;
	int frames = 120;
};

// --rounds N and --frames N; anything else is left for the program.
Options parseOptions(int p_argc, char **p_argv);

double median(std::vector<double> p_values);
double secondsSince(std::chrono::steady_clock::time_point p_start);
// p_relation is "<=" or ">="; p_unit may be empty.
void figure(const std::string &p_name, double p_value, const char *p_unit, const char *p_relation, double p_target);

} // namespace zest::bench
