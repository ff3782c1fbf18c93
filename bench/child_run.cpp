/*
 * Runs work in forked children and brings back their numbers and peak memory. start forks and
 * leaves the parent with the reading end of a pipe; the child writes a count and then that many
 * doubles, and exits with 0 only if everything went well. The parent waits with wait4, which also
 * gives the memory figure, and then collect reads the pipe, whose contents outlast the child.
 * runInChild does this for one child, runInChildren for several at a time.
 */
#include "child_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zest::bench {
namespace {

// A pid of -1 means that nothing was started and there is no pipe to close. Otherwise the reading
// end is open until collect closes it.
struct Started {
	pid_t pid = -1;
	int reading = -1;
};

// Forks a child that runs p_work and writes its values down a pipe; pid -1 on failure.
Started start(int p_cpus, const ChildWork &p_work) {
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0) {
		std::perror("benchmark: pipe");
		return {};
	}
	// Text still buffered would be copied into the child and written twice, since the child
	// flushes too.
	std::fflush(nullptr);
	const pid_t child = fork();
	if (child < 0) {
		std::perror("benchmark: fork");
		close(pipeEnds[0]);
		close(pipeEnds[1]);
		return {};
	}
	if (child == 0) {
		close(pipeEnds[0]);
		std::vector<double> values;
		// Each step runs only if the ones before succeeded: a child that cannot be pinned does no
		// work and exits with 1.
		bool ok = p_cpus <= 0 || !pinCpus(p_cpus).empty();
		ok = ok && p_work(values);
		const std::uint64_t count = values.size();
		// Three values make 8 bytes of count and 24 of data.
		ok = ok && write(pipeEnds[1], &count, sizeof count) == ssize_t(sizeof count) &&
				write(pipeEnds[1], values.data(), count * sizeof(double)) == ssize_t(count * sizeof(double));
		std::fflush(nullptr);
		// Skips the exit handlers and static destructors inherited from the parent, which are the
		// parent's to run.
		_exit(ok ? 0 : 1);
	}
	// While the parent held a writing end, reading from a child that wrote nothing would block
	// instead of meeting the end of the file.
	close(pipeEnds[1]);
	return {child, pipeEnds[0]};
}

bool readAll(int p_from, void *r_into, size_t p_bytes) {
	// A pipe may hand a write over in parts.
	size_t got = 0;
	while (got < p_bytes) {
		const ssize_t n = read(p_from, static_cast<char *>(r_into) + got, p_bytes - got);
		if (n <= 0) {
			return false;
		}
		got += size_t(n);
	}
	return true;
}

// After the child has ended: its values and what wait4 said of it.
ChildRun collect(int p_reading, bool p_exited, const rusage &p_usage) {
	ChildRun result;
	std::uint64_t count = 0;
	// The count is checked before it sizes the vector: 1048576 values or more are refused.
	bool read = readAll(p_reading, &count, sizeof count) && count < (1u << 20);
	if (read) {
		result.values.resize(count);
		read = readAll(p_reading, result.values.data(), count * sizeof(double));
	}
	close(p_reading);
	// ru_maxrss is in kilobytes on Linux.
	result.peakResidentMB = double(p_usage.ru_maxrss) * 1024.0 / 1e6;
	result.ok = p_exited && read;
	return result;
}

bool exitedWell(int p_status) { return WIFEXITED(p_status) && WEXITSTATUS(p_status) == 0; }

} // namespace

std::string pinCpus(int p_count) {
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < p_count) {
		std::fprintf(stderr, "benchmark: fewer than %d CPUs to pin to\n", p_count);
		return "";
	}
	// The one it runs on first: the scheduler chose it, so it is likely the least busy.
	const int current = std::max(sched_getcpu(), 0);
	cpu_set_t chosen;
	CPU_ZERO(&chosen);
	std::string list;
	// Walks once round all CPU numbers from the current one. With 2, 6 and 7 allowed, running on 6
	// and asked for two, it takes "6,7"; asked for three, "6,7,2".
	for (int step = 0, taken = 0; step < CPU_SETSIZE && taken < p_count; ++step) {
		const int cpu = (current + step) % CPU_SETSIZE;
		if (CPU_ISSET(cpu, &allowed)) {
			CPU_SET(cpu, &chosen);
			list += (taken++ ? "," : "") + std::to_string(cpu);
		}
	}
	if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) {
		std::perror("benchmark: sched_setaffinity");
		return "";
	}
	return list;
}

std::string allowedCpus() {
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	std::string list;
	if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
		for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
			if (CPU_ISSET(cpu, &allowed)) {
				list += (list.empty() ? "" : ",") + std::to_string(cpu);
			}
		}
	}
	return list;
}

ChildRun runInChild(int p_cpus, const ChildWork &p_work) {
	const Started child = start(p_cpus, p_work);
	if (child.pid < 0) {
		return {};
	}
	int status = 0;
	rusage usage{};
	const bool exited = wait4(child.pid, &status, 0, &usage) == child.pid && exitedWell(status);
	return collect(child.reading, exited, usage);
}

std::vector<ChildRun> runInChildren(const std::vector<ChildWork> &p_works, int p_atOnce) {
	std::vector<ChildRun> results(p_works.size());
	std::map<pid_t, std::pair<size_t, int>> running; // pid: the work's index, its pipe
	size_t next = 0;
	while (next < p_works.size() || !running.empty()) {
		while (next < p_works.size() && int(running.size()) < std::max(1, p_atOnce)) {
			const Started child = start(0, p_works[next]);
			if (child.pid >= 0) {
				running[child.pid] = {next, child.reading};
			}
			// Moves on even when the fork failed; that work's result keeps its default, ok false.
			++next;
		}
		// Reached when no fork in this round succeeded: there is no child to wait for, so the next
		// works are tried or the loop ends.
		if (running.empty()) {
			continue;
		}
		int status = 0;
		rusage usage{};
		const pid_t ended = wait4(-1, &status, 0, &usage);
		if (ended < 0) {
			std::perror("benchmark: wait4");
			break;
		}
		const auto found = running.find(ended);
		if (found == running.end()) {
			// wait4(-1) reports any child of the process, so one that was not started here is
			// passed over.
			continue;
		}
		// Children end in any order; the stored index puts each result at its work's place.
		results[found->second.first] = collect(found->second.second, exitedWell(status), usage);
		running.erase(found);
	}
	return results;
}

} // namespace zest::bench
