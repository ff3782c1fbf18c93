/*
 * Replaces a file by way of a temporary one beside it, and recognises and removes such temporaries
 * later. writeFileAtomically() creates, writes, syncs, closes and renames in that order, because
 * the rename may only expose contents that have already reached the disk. The steps report failure
 * through errno, so its value is taken before another call can change it. Every file operation
 * goes through the FileSystem passed in.
 */
#include "atomic_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp";

std::string describe(const char *p_step, const std::filesystem::path &p_path, int p_errno) {
	return std::string(p_step) + " " + p_path.string() + ": " + std::strerror(p_errno);
}

// One write() may take only part of the text, so what was taken is cut off the front and the rest
// is offered again. On false, errno holds the reason.
bool writeAll(FileSystem &p_fileSystem, int p_fd, std::string_view p_contents) {
	while (!p_contents.empty()) {
		ssize_t written = p_fileSystem.write(p_fd, p_contents.data(), p_contents.size());
		if (written < 0) {
			if (errno == EINTR) {
				continue;
			}
			return false;
		}
		if (written == 0) {
			// A write of 0 bytes is no error and sets no errno; treating it as a full disk ends
			// the loop and gives the caller a reason to report.
			errno = ENOSPC;
			return false;
		}
		p_contents.remove_prefix(size_t(written));
	}
	return true;
}

int syncRetrying(FileSystem &p_fileSystem, int p_fd) {
	int result;
	do {
		result = p_fileSystem.fsync(p_fd);
	} while (result != 0 && errno == EINTR);
	return result;
}

// Makes the rename itself durable. Some file systems cannot sync a directory (EINVAL); the
// rename has happened there all the same, so that is not a failure.
bool syncDirectory(FileSystem &p_fileSystem, const std::filesystem::path &p_directory, std::string &r_error) {
	int fd = p_fileSystem.open(p_directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) {
		r_error = describe("cannot open directory", p_directory, errno);
		return false;
	}
	bool ok = syncRetrying(p_fileSystem, fd) == 0 || errno == EINVAL;
	if (!ok) {
		// Put into words before close(), which may change errno.
		r_error = describe("cannot sync directory", p_directory, errno);
	}
	p_fileSystem.close(fd);
	return ok;
}

// Six letters that differ between writes of this process and, through the process id and the
// clock, between processes; the exclusive create settles any clash that remains.
std::string freshSuffix() {
	static std::uint64_t state = std::uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull
			^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
	state = state * 6364136223846793005ull + 1442695040888963407ull;
	static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
	std::string suffix;
	// The low bits of such a generator repeat after short periods, so they are dropped. The 48
	// left are ample for six picks out of 36, about 2^31 combinations.
	std::uint64_t bits = state >> 16;
	for (int i = 0; i < 6; ++i, bits /= 36) {
		suffix += letters[bits % 36];
	}
	return suffix;
}

} // namespace

bool isAtomicTemporaryName(const std::filesystem::path &p_target, std::string_view p_name) {
	// For "save.json" this accepts "save.json.tmp" and "save.json.tmp.a1", but neither
	// "save.json.tmp." nor "save.json.tmpx".
	const std::string stem = p_target.filename().string() + std::string(kTemporaryMark);
	// The bare ".tmp" is what earlier versions of the game used.
	return p_name == stem || (p_name.size() > stem.size() + 1 && p_name.starts_with(stem) && p_name[stem.size()] == '.');
}

int removeAtomicLeftovers(FileSystem &p_fileSystem, const std::filesystem::path &p_target) {
	std::filesystem::path directory = p_target.parent_path();
	if (directory.empty()) {
		directory = ".";
	}
	std::vector<std::string> names;
	if (p_fileSystem.listDirectory(directory, names) != 0) {
		return 0;
	}
	int removed = 0;
	for (const std::string &name : names) {
		struct stat info {};
		// lstat() looks at a link itself, not at its target, so a link to a directory is removed
		// like a file. An entry that fails any of these calls is skipped and not counted.
		if (isAtomicTemporaryName(p_target, name) && p_fileSystem.lstat(directory / name, info) == 0
				&& !S_ISDIR(info.st_mode) && p_fileSystem.unlink(directory / name) == 0) {
			++removed;
		}
	}
	return removed;
}

bool writeFileAtomically(FileSystem &p_fileSystem, const std::filesystem::path &p_target, std::string_view p_contents,
		std::string &r_error) {
	std::filesystem::path temporary;
	int fd = -1;
	// Only a name already taken is worth another try; any other error would come back with the
	// next name too. After 16 clashes the error reported is EEXIST.
	for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
		temporary = p_target;
		temporary += std::string(kTemporaryMark) + "." + freshSuffix();
		fd = p_fileSystem.open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (fd < 0 && errno != EEXIST) {
			break;
		}
	}
	if (fd < 0) {
		r_error = describe("cannot create", temporary, errno);
		return false;
	}
	const char *failedStep = nullptr;
	if (!writeAll(p_fileSystem, fd, p_contents)) {
		failedStep = "cannot write";
	} else if (syncRetrying(p_fileSystem, fd) != 0) {
		failedStep = "cannot sync";
	}
	// Saved because close() may overwrite it. A later step that fails stores its own value, and if
	// none fails it is not read.
	int savedErrno = errno;
	// close() can report a delayed write error (NFS and the like).
	if (p_fileSystem.close(fd) != 0 && failedStep == nullptr) {
		failedStep = "cannot close";
		savedErrno = errno;
	}
	// Reached only when write, sync and close all succeeded, so an incomplete file cannot replace
	// the target.
	if (failedStep == nullptr && p_fileSystem.rename(temporary, p_target) != 0) {
		failedStep = "cannot rename onto its target";
		savedErrno = errno;
	}
	if (failedStep != nullptr) {
		r_error = describe(failedStep, temporary, savedErrno);
		p_fileSystem.unlink(temporary);
		return false;
	}
	std::filesystem::path directory = p_target.parent_path();
	// A target without a directory part, such as "save.json", lies in the current directory.
	return syncDirectory(p_fileSystem, directory.empty() ? std::filesystem::path(".") : directory, r_error);
}

} // namespace engine
