// FileSizeLimit: while it lives, no file that this process or a program it starts writes can
// grow past a given size, as on a disk that has filled up. Such writes fail with EFBIG ("File
// too large") instead of killing the writer, since SIGXFSZ is ignored meanwhile (an ignored
// signal stays ignored across exec). Keep the limit above what the test itself must write.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace engine::testing {

class FileSizeLimit {
public:
	explicit FileSizeLimit(rlim_t p_bytes) {
		previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
		::getrlimit(RLIMIT_FSIZE, &previous_);
		rlimit limit = previous_;
		limit.rlim_cur = p_bytes;
		::setrlimit(RLIMIT_FSIZE, &limit);
	}
	~FileSizeLimit() {
		::setrlimit(RLIMIT_FSIZE, &previous_);
		std::signal(SIGXFSZ, previousHandler_);
	}
	FileSizeLimit(const FileSizeLimit &) = delete;
	FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
	rlimit previous_ {};
	void (*previousHandler_)(int);
};

} // namespace engine::testing
