// Memory figures of a headless season (game_runs.h) at 1920 × 1080, run in a child process of
// its own so that nothing else counts:
//   peak resident memory of the child                              (target <= 150 MB)
//   bytes of decoded pictures held at the season's end (the texture cache's count: pictures,
//   not text or gradients)                                          (target <= 150 MB)
#include "figures.h"
#include "game_runs.h"

#include "engine/platform.h"
#include "engine/random.h"
#include "engine/texture_cache.h"

#include <cstdint>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using namespace zest::bench;

namespace {

// In the child: runs the season and writes the decoded bytes held at its end to p_out.
int seasonChild(int p_out) {
	auto game = startGame({1920, 1080}, dataFolder("memory", true));
	if (!game) {
		return 1;
	}
	random::seed(1);
	const bool ran = runScript(seasonScript(), "season");
	const std::uint64_t held = TextureCache::decodedBytes();
	Platform::getInstance().shutdown();
	const bool written = write(p_out, &held, sizeof held) == ssize_t(sizeof held);
	return ran && written ? 0 : 1;
}

} // namespace

int main() {
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0) {
		std::perror("memory_benchmark: pipe");
		return 1;
	}
	// Forked before anything is started here, so the child begins as small as a new process.
	const pid_t child = fork();
	if (child < 0) {
		std::perror("memory_benchmark: fork");
		return 1;
	}
	if (child == 0) {
		close(pipeEnds[0]);
		_exit(seasonChild(pipeEnds[1]));
	}
	close(pipeEnds[1]);
	std::uint64_t held = 0;
	const bool read = ::read(pipeEnds[0], &held, sizeof held) == ssize_t(sizeof held);
	close(pipeEnds[0]);
	int status = 0;
	rusage usage{};
	if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) {
		std::fprintf(stderr, "memory_benchmark: the season did not run to its end\n");
		return 1;
	}
	// ru_maxrss is in kilobytes on Linux.
	const double peak = double(usage.ru_maxrss) * 1024.0 / 1e6;
	std::fprintf(stderr, "memory: peak resident %.1f MB, decoded pictures held %.1f MB (%llu bytes)\n", peak, double(held) / 1e6,
			static_cast<unsigned long long>(held));
	figure("memory.season_1920x1080.peak_resident", peak, "MB", "<=", 150);
	figure("memory.season_1920x1080.decoded_pictures_held", double(held) / 1e6, "MB", "<=", 150);
	return 0;
}
