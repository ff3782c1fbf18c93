/*
 * Passes file operations to the POSIX calls of the same purpose, keeping their convention of -1
 * with errno on failure. Callers go through an object, and posix() gives the shared one. Reads,
 * writes and locks are single calls: a short count or EINTR reaches the caller, who must repeat
 * them.
 */
#include "engine/file_system.h"

#include "backend.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

FileSystem &FileSystem::posix() {
	static FileSystem system;
	return system;
}

int FileSystem::open(const std::filesystem::path &p_path, int p_flags, mode_t p_mode) {
	return ::open(p_path.c_str(), p_flags, p_mode);
}

ssize_t FileSystem::read(int p_fd, void *p_buffer, std::size_t p_size) { return ::read(p_fd, p_buffer, p_size); }

ssize_t FileSystem::write(int p_fd, const void *p_data, std::size_t p_size) { return ::write(p_fd, p_data, p_size); }

int FileSystem::fsync(int p_fd) { return ::fsync(p_fd); }

int FileSystem::close(int p_fd) { return ::close(p_fd); }

int FileSystem::fstat(int p_fd, struct stat &r_info) { return ::fstat(p_fd, &r_info); }

int FileSystem::stat(const std::filesystem::path &p_path, struct stat &r_info) { return ::stat(p_path.c_str(), &r_info); }

int FileSystem::lstat(const std::filesystem::path &p_path, struct stat &r_info) {
	return ::lstat(p_path.c_str(), &r_info);
}

int FileSystem::rename(const std::filesystem::path &p_from, const std::filesystem::path &p_to) {
	// Only a rename that succeeded triggers the copy to lasting storage in the browser; files
	// written in place do not get it from here.
	const int result = ::rename(p_from.c_str(), p_to.c_str());
#ifdef __EMSCRIPTEN__
	// The browser's files are in memory: a finished replacement goes on to its storage.
	if (result == 0) {
		backend::persistFiles();
	}
#endif
	return result;
}

int FileSystem::unlink(const std::filesystem::path &p_path) { return ::unlink(p_path.c_str()); }

int FileSystem::mkdir(const std::filesystem::path &p_path, mode_t p_mode) { return ::mkdir(p_path.c_str(), p_mode); }

int FileSystem::flock(int p_fd, int p_operation) { return ::flock(p_fd, p_operation); }

int FileSystem::readLink(const std::filesystem::path &p_path, std::string &r_target) {
	std::string text(PATH_MAX, '\0');
	// readlink adds no terminating zero, so the returned length alone says where the target ends.
	const ssize_t length = ::readlink(p_path.c_str(), text.data(), text.size());
	if (length < 0) {
		return -1;
	}
	// A full buffer may be a cut-off target.
	if (size_t(length) == text.size()) {
		errno = ENAMETOOLONG;
		return -1;
	}
	text.resize(size_t(length));
	// r_target is changed only on success.
	r_target = std::move(text);
	return 0;
}

int FileSystem::listDirectory(const std::filesystem::path &p_directory, std::vector<std::string> &r_names) {
	DIR *directory = ::opendir(p_directory.c_str());
	if (directory == nullptr) {
		return -1;
	}
	// Cleared only once the directory is open; if reading fails later, the names found so far
	// remain although -1 is returned. They come in the order the system gives, unsorted.
	r_names.clear();
	// readdir returns null both at the end and on an error, and only errno tells them apart, so it
	// must be zero before the loop.
	errno = 0;
	while (const dirent *entry = ::readdir(directory)) {
		const std::string name = entry->d_name;
		if (name != "." && name != "..") {
			r_names.push_back(name);
		}
	}
	// Saved because closedir may change errno, and set again afterwards for the caller.
	const int failure = errno;
	::closedir(directory);
	errno = failure;
	return failure == 0 ? 0 : -1;
}

} // namespace engine
