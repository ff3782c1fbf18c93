// Benchmark runs in child processes of their own, forked from a program that has started
// nothing, so that each run begins as a new game process does: no picture decoded, no font
// opened, no cache filled, and its peak resident memory its own. A child may be pinned to a
// number of CPUs, as `taskset -c` pins a command.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zest::bench {

// What a child does; it reports numbers through r_values. False is a failed run.
using ChildWork = std::function<bool(std::vector<double> &r_values)>;

struct ChildRun {
	bool ok = false;
	std::vector<double> values; // what the child's work reported
	double peakResidentMB = 0;  // the child's peak resident set (ru_maxrss)
};

// Forks; the child pins itself to p_cpus CPUs when p_cpus > 0 (pinCpus), runs p_work and
// passes back what it put in r_values. ok is false when the work returned false, the child
// failed or the values did not arrive.
ChildRun runInChild(int p_cpus, const ChildWork &p_work);
// Each of p_works in a child of its own (unpinned), p_atOnce of them at a time; the results in
// the order of p_works.
std::vector<ChildRun> runInChildren(const std::vector<ChildWork> &p_works, int p_atOnce);

// Pins this process to p_count CPUs that it may use, beginning with the one it runs on, with
// sched_setaffinity; returns them as a list ("3" or "3,4"), or "" (after a line on stderr)
// when that cannot be done.
std::string pinCpus(int p_count);
// The CPUs this process may run on, as a list ("3,4").
std::string allowedCpus();

} // namespace zest::bench
