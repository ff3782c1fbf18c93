#include "launcher.h"

#include "engine/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Started with a standard stream closed, the next file opened takes its number: the store's lock
// would become standard input and the display's socket standard error, and log lines would be
// written into them. /dev/null takes each closed one first (open() takes the lowest free number).
void openClosedStandardStreams() {
	for (int fd = 0; fd <= 2; ++fd) {
		if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && ::open("/dev/null", O_RDWR) == -1) {
			std::_Exit(1);
		}
	}
}

// For an exception that nothing else handled, here or on any thread: one line, status 1, and no
// destructors, which could touch what the failure left half made. Every save on the disk is whole.
// Nothing here allocates: the failure may be that memory ran out.
[[noreturn]] void endOnUncaughtException() {
	char line[512];
	const char *what = "an unknown failure";
	if (const std::exception_ptr current = std::current_exception()) {
		try {
			std::rethrow_exception(current);
		} catch (const std::bad_alloc &) {
			what = "out of memory";
		} catch (const std::exception &failure) {
			what = failure.what();
		} catch (...) {
		}
	}
	// The exception is still being handled, so its what() stays valid while the line is written.
	const int length = std::snprintf(line, sizeof(line), "cannot go on: %s; the game ends, and its last save is kept", what);
	engine::logLine(engine::LogLevel::Error, "main", std::string_view(line, size_t(std::clamp(length, 0, int(sizeof(line)) - 1))));
	std::_Exit(1);
}

} // namespace

int main(int p_argc, char **p_argv) {
	openClosedStandardStreams();
	std::set_terminate(endOnUncaughtException);
	try {
		std::vector<std::string> arguments(p_argv + 1, p_argv + p_argc);
		return zest::runLauncher(arguments);
	} catch (...) {
		endOnUncaughtException();
	}
}
