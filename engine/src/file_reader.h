// Reading a whole file that may be hostile (a player's data directory, asset folders): it never
// blocks on a special file (a named pipe, a device, a socket), since it is looked at before it is
// opened, opened without waiting, and refused unless it is a regular file; a file larger than the
// caller's limit is refused unread. Plain functions, no state; POSIX only.
#pragma once

#include "engine/file_system.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

enum class ReadResult { Missing, Read, Unreadable };

// Missing: no such file. Unreadable: r_reason says why (not a regular file, larger than
// p_limit bytes, changed while it was read, an error of the system).
ReadResult readRegularFile(const std::filesystem::path &p_path, std::uintmax_t p_limit, std::string &r_bytes,
		std::string &r_reason, FileSystem &p_fileSystem = FileSystem::posix());

} // namespace engine
