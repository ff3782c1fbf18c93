#include "atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

std::string describe(const char *p_step, const std::filesystem::path &p_path, int p_errno) {
	return std::string(p_step) + " " + p_path.string() + ": " + std::strerror(p_errno);
}

bool writeAll(int p_fd, std::string_view p_contents) {
	while (!p_contents.empty()) {
		ssize_t written = ::write(p_fd, p_contents.data(), p_contents.size());
		if (written < 0) {
			if (errno == EINTR) {
				continue;
			}
			return false;
		}
		p_contents.remove_prefix(size_t(written));
	}
	return true;
}

int syncRetrying(int p_fd) {
	int result;
	do {
		result = ::fsync(p_fd);
	} while (result != 0 && errno == EINTR);
	return result;
}

// Makes the rename itself durable. Some file systems cannot sync a directory (EINVAL); the
// rename has happened there all the same, so that is not a failure.
bool syncDirectory(const std::filesystem::path &p_directory, std::string &r_error) {
	int fd = ::open(p_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) {
		r_error = describe("cannot open directory", p_directory, errno);
		return false;
	}
	bool ok = syncRetrying(fd) == 0 || errno == EINVAL;
	if (!ok) {
		r_error = describe("cannot sync directory", p_directory, errno);
	}
	::close(fd);
	return ok;
}

} // namespace

std::filesystem::path atomicTemporaryPath(const std::filesystem::path &p_target) {
	std::filesystem::path temporary = p_target;
	temporary += ".tmp";
	return temporary;
}

bool removeAtomicLeftover(const std::filesystem::path &p_target) {
	return ::unlink(atomicTemporaryPath(p_target).c_str()) == 0;
}

bool writeFileAtomically(const std::filesystem::path &p_target, std::string_view p_contents, std::string &r_error) {
	const std::filesystem::path temporary = atomicTemporaryPath(p_target);
	int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0) {
		r_error = describe("cannot create", temporary, errno);
		return false;
	}
	const char *failedStep = nullptr;
	if (!writeAll(fd, p_contents)) {
		failedStep = "cannot write";
	} else if (syncRetrying(fd) != 0) {
		failedStep = "cannot sync";
	}
	int savedErrno = errno;
	// close() can report a delayed write error (NFS and the like).
	if (::close(fd) != 0 && failedStep == nullptr) {
		failedStep = "cannot close";
		savedErrno = errno;
	}
	if (failedStep == nullptr && ::rename(temporary.c_str(), p_target.c_str()) != 0) {
		failedStep = "cannot rename onto its target";
		savedErrno = errno;
	}
	if (failedStep != nullptr) {
		r_error = describe(failedStep, temporary, savedErrno);
		::unlink(temporary.c_str());
		return false;
	}
	std::filesystem::path directory = p_target.parent_path();
	return syncDirectory(directory.empty() ? std::filesystem::path(".") : directory, r_error);
}

} // namespace engine
