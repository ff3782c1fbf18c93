#include "engine/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

const char *kindOf(mode_t p_mode) {
	if (S_ISDIR(p_mode)) {
		return "a directory";
	}
	if (S_ISFIFO(p_mode)) {
		return "a named pipe";
	}
	if (S_ISSOCK(p_mode)) {
		return "a socket";
	}
	if (S_ISCHR(p_mode) || S_ISBLK(p_mode)) {
		return "a device";
	}
	return "not a regular file";
}

bool isMissing(int p_errno) { return p_errno == ENOENT || p_errno == ENOTDIR; }

// A loop of links is the path's own fault; any other error says nothing about the file.
ReadResult systemFailure(int p_errno, std::string &r_reason) {
	r_reason = std::strerror(p_errno);
	return p_errno == ELOOP ? ReadResult::Unreadable : ReadResult::Failed;
}

} // namespace

ReadResult readRegularFile(const std::filesystem::path &p_path, std::uintmax_t p_limit, std::string &r_bytes,
		std::string &r_reason, FileSystem &p_fileSystem) {
	r_bytes.clear();
	struct stat info {};
	if (p_fileSystem.stat(p_path, info) != 0) {
		return isMissing(errno) ? ReadResult::Missing : systemFailure(errno, r_reason);
	}
	// Opening a named pipe for reading waits for a writer, and opening a device may do anything.
	if (!S_ISREG(info.st_mode)) {
		r_reason = kindOf(info.st_mode);
		return ReadResult::Unreadable;
	}
	// O_NONBLOCK as well: the path may have been swapped for a pipe since stat().
	const int fd = p_fileSystem.open(p_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		return isMissing(errno) ? ReadResult::Missing : systemFailure(errno, r_reason);
	}
	ReadResult result = ReadResult::Read;
	if (p_fileSystem.fstat(fd, info) != 0) {
		result = systemFailure(errno, r_reason);
	} else if (!S_ISREG(info.st_mode)) {
		r_reason = kindOf(info.st_mode);
		result = ReadResult::Unreadable;
	} else if (std::uintmax_t(info.st_size) > p_limit) {
		r_reason = "larger than " + std::to_string(p_limit) + " bytes";
		result = ReadResult::Unreadable;
	} else {
		r_bytes.resize(size_t(info.st_size));
		size_t filled = 0;
		// One byte more than fstat() reported notices a file that grew meanwhile.
		char extra;
		while (true) {
			char *target = filled < r_bytes.size() ? r_bytes.data() + filled : &extra;
			const size_t room = filled < r_bytes.size() ? r_bytes.size() - filled : 1;
			const ssize_t got = p_fileSystem.read(fd, target, room);
			if (got < 0 && errno == EINTR) {
				continue;
			}
			if (got < 0) {
				result = systemFailure(errno, r_reason);
				break;
			}
			if (got == 0) {
				r_bytes.resize(filled);
				break;
			}
			if (target == &extra) {
				r_reason = "changed while it was read";
				result = ReadResult::Unreadable;
				break;
			}
			filled += size_t(got);
		}
	}
	p_fileSystem.close(fd);
	if (result != ReadResult::Read) {
		r_bytes.clear();
	}
	return result;
}

bool writeWholeFile(const std::filesystem::path &p_path, std::string_view p_bytes, std::string &r_reason) {
	// O_NONBLOCK: a named pipe without a reader fails at once instead of waiting for one.
	const int fd = ::open(p_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
	if (fd < 0) {
		r_reason = std::strerror(errno);
		return false;
	}
	struct stat info {};
	const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
	int failure = 0;
	while (!p_bytes.empty()) {
		const ssize_t written = ::write(fd, p_bytes.data(), p_bytes.size());
		if (written < 0 && errno == EINTR) {
			continue;
		}
		if (written <= 0) {
			failure = written < 0 ? errno : ENOSPC;
			break;
		}
		p_bytes.remove_prefix(size_t(written));
	}
	// close() can report a delayed write error (NFS, quotas).
	if (::close(fd) != 0 && failure == 0) {
		failure = errno;
	}
	if (failure == 0) {
		return true;
	}
	r_reason = std::strerror(failure);
	if (regular) {
		::unlink(p_path.c_str());
	}
	return false;
}

} // namespace engine
