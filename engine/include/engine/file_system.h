// FileSystem: every call the engine makes on the disk to keep its files (the key-value store's
// file, its temporary files and its lock), as a seam. The base class passes each call to the
// operating system; a test or a fault-injection run derives from it to record the calls or to
// make a chosen one fail as a full or failing disk would, calling the base for the real work.
// Each call returns what its POSIX namesake returns and sets errno the same way.
// posix() lives until static destruction. Not thread-safe: main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

struct stat;

namespace engine {

class FileSystem {
public:
	virtual ~FileSystem() = default;
	// The plain operating-system calls, for whoever is given no other file system.
	static FileSystem &posix();

	virtual int open(const std::filesystem::path &p_path, int p_flags, mode_t p_mode = 0);
	virtual ssize_t read(int p_fd, void *p_buffer, std::size_t p_size);
	virtual ssize_t write(int p_fd, const void *p_data, std::size_t p_size);
	virtual int fsync(int p_fd);
	virtual int close(int p_fd);
	virtual int fstat(int p_fd, struct stat &r_info);
	virtual int stat(const std::filesystem::path &p_path, struct stat &r_info);
	virtual int lstat(const std::filesystem::path &p_path, struct stat &r_info);
	virtual int rename(const std::filesystem::path &p_from, const std::filesystem::path &p_to);
	virtual int unlink(const std::filesystem::path &p_path);
	virtual int mkdir(const std::filesystem::path &p_path, mode_t p_mode);
	virtual int flock(int p_fd, int p_operation);
	// What the link p_path holds, in r_target: 0, or -1 with errno set (readlink).
	virtual int readLink(const std::filesystem::path &p_path, std::string &r_target);
	// The names in p_directory, without "." and ".."; -1 with errno set when it cannot be read.
	virtual int listDirectory(const std::filesystem::path &p_directory, std::vector<std::string> &r_names);
};

} // namespace engine
