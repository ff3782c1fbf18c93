// VirtualDisplay: an X server of the test's own (Xvfb, from Debian's xvfb package) on a free
// display number, for tests of the game in a real window. Ended with the test, or earlier with
// end(), as a display that goes away would be. available() is false where Xvfb is not installed.
#pragma once

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing {

class VirtualDisplay {
public:
	VirtualDisplay() {
		int ready[2];
		if (::pipe(ready) != 0) {
			return;
		}
		pid_ = ::fork();
		if (pid_ == 0) {
			::close(ready[0]);
			const int quiet = ::open("/dev/null", O_WRONLY);
			::dup2(quiet, 1);
			::dup2(quiet, 2);
			// Xvfb picks a free number and writes it to the descriptor once it takes connections.
			const std::string fd = std::to_string(ready[1]);
			::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
					static_cast<char *>(nullptr));
			::_exit(127);
		}
		::close(ready[1]);
		std::string number;
		char digit = 0;
		while (number.size() < 15 && ::read(ready[0], &digit, 1) == 1 && digit != '\n') {
			number += digit;
		}
		::close(ready[0]);
		if (number.empty()) {
			end();
		} else {
			name_ = ":" + number;
		}
	}
	~VirtualDisplay() { end(); }
	VirtualDisplay(const VirtualDisplay &) = delete;
	VirtualDisplay &operator=(const VirtualDisplay &) = delete;

	bool available() const { return !name_.empty(); }
	// ":N", for DISPLAY.
	const std::string &name() const { return name_; }
	// The server goes away, as when it is killed; returns once it has.
	void end() {
		if (pid_ > 0) {
			::kill(pid_, SIGKILL);
			::waitpid(pid_, nullptr, 0);
			pid_ = -1;
		}
	}

private:
	pid_t pid_ = -1;
	std::string name_;
};

} // namespace engine::testing
