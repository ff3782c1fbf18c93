// RecordingFileSystem: a FileSystem for tests that does the real work through the operating
// system, keeps a record of every call ("fsync store.json.tmp.k3x9qa"), and makes chosen calls
// fail with a chosen errno, as a full or failing disk would. Paths in the record are file names;
// a call on a descriptor names the file it was opened on. Give it to a KeyValueStore with
// setFileSystem() before open().
#pragma once

#include "engine/file_system.h"

#include <cerrno>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

class RecordingFileSystem : public FileSystem {
public:
	struct Call {
		std::string operation; // "open", "write", "fsync", "close", "rename", ...
		std::string name;      // file name (for rename: the source's)
	};
	std::vector<Call> calls;

	// The next calls of p_operation on a file whose name contains p_nameFragment (empty: any)
	// fail with p_errno and do nothing, p_times times (-1: until stopFailing()).
	void fail(std::string p_operation, int p_errno, std::string p_nameFragment = {}, int p_times = -1) {
		failures_.push_back({std::move(p_operation), std::move(p_nameFragment), p_errno, p_times});
	}
	void stopFailing() { failures_.clear(); }

	// Calls of p_operation in the record, in order, as "operation name".
	std::vector<std::string> recorded(std::string_view p_operation = {}) const {
		std::vector<std::string> found;
		for (const Call &call : calls) {
			if (p_operation.empty() || call.operation == p_operation) {
				found.push_back(call.operation + " " + call.name);
			}
		}
		return found;
	}

	int open(const std::filesystem::path &p_path, int p_flags, mode_t p_mode) override {
		const std::string name = p_path.filename().string();
		if (failing("open", name)) {
			return -1;
		}
		const int fd = FileSystem::open(p_path, p_flags, p_mode);
		if (fd >= 0) {
			names_[fd] = name;
		}
		return fd;
	}
	ssize_t read(int p_fd, void *p_buffer, std::size_t p_size) override {
		return failing("read", nameOf(p_fd)) ? -1 : FileSystem::read(p_fd, p_buffer, p_size);
	}
	ssize_t write(int p_fd, const void *p_data, std::size_t p_size) override {
		return failing("write", nameOf(p_fd)) ? -1 : FileSystem::write(p_fd, p_data, p_size);
	}
	int fsync(int p_fd) override { return failing("fsync", nameOf(p_fd)) ? -1 : FileSystem::fsync(p_fd); }
	int close(int p_fd) override {
		const std::string name = nameOf(p_fd);
		names_.erase(p_fd);
		// The descriptor is released even when close reports an error, as the system does.
		const int result = FileSystem::close(p_fd);
		return failing("close", name) ? -1 : result;
	}
	int rename(const std::filesystem::path &p_from, const std::filesystem::path &p_to) override {
		return failing("rename", p_from.filename().string()) ? -1 : FileSystem::rename(p_from, p_to);
	}
	int unlink(const std::filesystem::path &p_path) override {
		return failing("unlink", p_path.filename().string()) ? -1 : FileSystem::unlink(p_path);
	}
	int lstat(const std::filesystem::path &p_path, struct stat &r_info) override {
		return failing("lstat", p_path.filename().string()) ? -1 : FileSystem::lstat(p_path, r_info);
	}
	int flock(int p_fd, int p_operation) override {
		return failing("flock", nameOf(p_fd)) ? -1 : FileSystem::flock(p_fd, p_operation);
	}

private:
	struct Failure {
		std::string operation;
		std::string nameFragment;
		int error;
		int times;
	};

	std::string nameOf(int p_fd) const {
		auto found = names_.find(p_fd);
		return found == names_.end() ? "?" : found->second;
	}

	// Records the call; true (with errno set) when it is to fail.
	bool failing(const char *p_operation, const std::string &p_name) {
		calls.push_back({p_operation, p_name});
		for (Failure &failure : failures_) {
			if (failure.times != 0 && failure.operation == p_operation
					&& p_name.find(failure.nameFragment) != std::string::npos) {
				if (failure.times > 0) {
					--failure.times;
				}
				errno = failure.error;
				return true;
			}
		}
		return false;
	}

	std::map<int, std::string> names_;
	std::vector<Failure> failures_;
};

} // namespace engine::testing
