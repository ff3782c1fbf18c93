// Reading and writing whole files that may be hostile or fail (a player's data directory, asset
// folders, script output). Reading never blocks on a special file (a named pipe, a device, a
// socket): the path is looked at before it is opened, opened without waiting, and refused unless
// it is a regular file, and a file larger than the caller's limit is refused unread. Writing
// checks every byte and the close, and removes what a failed write left half-written. Plain
// functions, no state; POSIX only.
#pragma once

#include "engine/file_system.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class ReadResult { Missing, Read, Unreadable, Failed };

// Missing: no such file. Unreadable: the file is at fault, and r_reason says how (a directory, a
// named pipe, larger than p_limit bytes, changed while it was read, a loop of links). Failed: the
// system refused or failed to read it (no permission, an I/O error, a name too long, no
// descriptor left), r_reason says why, and the file itself may well be whole.
ReadResult readRegularFile(const std::filesystem::path &p_path, std::uintmax_t p_limit, std::string &r_bytes,
		std::string &r_reason, FileSystem &p_fileSystem = FileSystem::posix());

// Replaces p_path's contents by p_bytes (not atomically: for output such as screenshots and
// dumps). False with r_reason ("No space left on device") when any of it failed; a regular file
// that was left incomplete is removed.
bool writeWholeFile(const std::filesystem::path &p_path, std::string_view p_bytes, std::string &r_reason);

} // namespace engine
