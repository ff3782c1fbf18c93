#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zest::bench {

Options parseOptions(int p_argc, char **p_argv) {
	Options options;
	for (int i = 1; i + 1 < p_argc; i += 2) {
		const std::string flag = p_argv[i];
		const int value = std::max(1, std::atoi(p_argv[i + 1]));
		if (flag == "--rounds") {
			options.rounds = value;
		} else if (flag == "--frames") {
			options.frames = std::max(2, value);
		}
	}
	return options;
}

double median(std::vector<double> p_values) {
	if (p_values.empty()) {
		return 0;
	}
	std::sort(p_values.begin(), p_values.end());
	return p_values[p_values.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point p_start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
}

void figure(const std::string &p_name, double p_value, const char *p_unit, const char *p_relation, double p_target) {
	// Three decimals, or three significant digits for small values (a frame's share of its budget).
	const double magnitude = std::fabs(p_value);
	const int decimals = magnitude > 0 && magnitude < 1 ? std::max(3, 2 - int(std::floor(std::log10(magnitude)))) : 3;
	std::printf("%s: %.*f%s%s (target %s %g)\n", p_name.c_str(), decimals, p_value, *p_unit ? " " : "", p_unit, p_relation,
			p_target);
	std::fflush(stdout);
}

} // namespace zest::bench
