// DirectoryLock: an exclusive advisory lock (flock) on a lock file in a directory, held while a
// game uses that directory, so that a second game started on it can tell and stop before it
// touches anything. Within one process every holder of the same directory shares the one lock
// (tests and tools open several stores on one directory). The lock goes when the last holder
// drops it, or with the process, however it dies. The lock file is never opened through a link,
// and must be a plain file. Main thread only.
#pragma once

#include "engine/file_system.h"

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

namespace engine {

class DirectoryLock {
public:
	enum class Result {
		Held,   // r_lock holds the directory
		Busy,   // another process holds it
		Failed, // no lock could be taken (r_error says why); nobody else is known to hold it
	};
	static Result acquire(FileSystem &p_fileSystem, const std::filesystem::path &p_directory, const char *p_fileName,
			std::shared_ptr<DirectoryLock> &r_lock, std::string &r_error);

	DirectoryLock(FileSystem &p_fileSystem, int p_fd, dev_t p_device, ino_t p_inode);
	~DirectoryLock();
	DirectoryLock(const DirectoryLock &) = delete;
	DirectoryLock &operator=(const DirectoryLock &) = delete;

private:
	FileSystem &fileSystem_;
	int fd_;
	dev_t device_;
	ino_t inode_;
};

} // namespace engine
