/*
 * Catches what a call prints on standard error and boils such text down to one line.
 */
#include "library_output.h"

#include <cstdio>
#include <unistd.h>

namespace engine {
namespace {

constexpr size_t kMaxCaught = 64 * 1024;

} // namespace

std::string captureStandardError(const std::function<void()> &p_call) {
	// Text already buffered belongs to the real stream, so it goes out before descriptor 2 is
	// switched.
	std::fflush(stderr);
	FILE *sink = std::tmpfile();
	const int saved = sink != nullptr ? ::dup(STDERR_FILENO) : -1;
	if (saved < 0 || ::dup2(::fileno(sink), STDERR_FILENO) < 0) {
		if (saved >= 0) {
			::close(saved);
		}
		if (sink != nullptr) {
			std::fclose(sink);
		}
		p_call();
		return {};
	}
	p_call();
	// Must come before the dup2 below, or buffered text would reach the restored stream instead of
	// the file.
	std::fflush(stderr);
	::dup2(saved, STDERR_FILENO);
	::close(saved);
	std::string caught(kMaxCaught, '\0');
	std::rewind(sink);
	// The count from fread cuts off the unused zeros; output beyond the limit is dropped.
	caught.resize(std::fread(caught.data(), 1, caught.size(), sink));
	std::fclose(sink);
	return caught;
}

std::string summariseLibraryOutput(std::string_view p_output) {
	std::string first;
	size_t more = 0;
	while (!p_output.empty()) {
		const size_t end = p_output.find('\n');
		std::string_view line = p_output.substr(0, end);
		p_output.remove_prefix(end == std::string_view::npos ? p_output.size() : end + 1);
		while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
			line.remove_suffix(1);
		}
		if (line.empty()) {
			continue;
		}
		if (first.empty()) {
			first = line;
		} else {
			++more;
		}
	}
	if (more > 0) {
		// The lines "x", "", "y" and "z" give "x (and 2 more lines)".
		first += " (and " + std::to_string(more) + " more line" + (more == 1 ? "" : "s") + ")";
	}
	return first;
}

} // namespace engine
