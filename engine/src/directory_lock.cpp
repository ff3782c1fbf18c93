#include "directory_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <utility>

namespace engine {
namespace {

// The locks this process holds, by the directory's device and inode, so that a path spelled
// another way still finds the same lock. Never destroyed: the process-wide store lets go of its
// lock during static destruction.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<DirectoryLock>> &heldLocks() {
	static auto *locks = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<DirectoryLock>>();
	return *locks;
}

} // namespace

DirectoryLock::DirectoryLock(FileSystem &p_fileSystem, int p_fd, dev_t p_device, ino_t p_inode) :
		fileSystem_(p_fileSystem), fd_(p_fd), device_(p_device), inode_(p_inode) {}

DirectoryLock::~DirectoryLock() {
	auto &locks = heldLocks();
	if (auto found = locks.find({device_, inode_}); found != locks.end() && found->second.expired()) {
		locks.erase(found);
	}
	// Closing the only descriptor of the open file releases the flock.
	fileSystem_.close(fd_);
}

DirectoryLock::Result DirectoryLock::acquire(FileSystem &p_fileSystem, const std::filesystem::path &p_directory,
		const char *p_fileName, std::shared_ptr<DirectoryLock> &r_lock, std::string &r_error) {
	struct stat directory {};
	if (p_fileSystem.stat(p_directory, directory) != 0) {
		r_error = std::strerror(errno);
		return Result::Failed;
	}
	auto &locks = heldLocks();
	if (auto found = locks.find({directory.st_dev, directory.st_ino}); found != locks.end()) {
		if (std::shared_ptr<DirectoryLock> shared = found->second.lock()) {
			r_lock = std::move(shared);
			return Result::Held;
		}
	}
	const std::filesystem::path path = p_directory / p_fileName;
	// Never through a link: a link could point the lock, and the file it creates, anywhere.
	constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
	int fd = p_fileSystem.open(path, O_RDWR | O_CREAT | kFlags, 0644);
	if (fd < 0 && (errno == EACCES || errno == EROFS)) {
		// A lock file this user may only read still takes the lock: flock needs no write access.
		fd = p_fileSystem.open(path, O_RDONLY | kFlags);
	}
	if (fd < 0) {
		r_error = "cannot open " + path.string() + ": " + (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
		return Result::Failed;
	}
	struct stat lockFile {};
	if (p_fileSystem.fstat(fd, lockFile) != 0 || !S_ISREG(lockFile.st_mode)) {
		r_error = path.string() + " is not a plain file";
		p_fileSystem.close(fd);
		return Result::Failed;
	}
	int result;
	do {
		result = p_fileSystem.flock(fd, LOCK_EX | LOCK_NB);
	} while (result != 0 && errno == EINTR);
	if (result != 0) {
		const int failure = errno;
		p_fileSystem.close(fd);
		if (failure == EWOULDBLOCK) {
			return Result::Busy;
		}
		r_error = "cannot lock " + path.string() + ": " + std::strerror(failure);
		return Result::Failed;
	}
	r_lock = std::make_shared<DirectoryLock>(p_fileSystem, fd, directory.st_dev, directory.st_ino);
	locks[{directory.st_dev, directory.st_ino}] = r_lock;
	return Result::Held;
}

} // namespace engine
