// Replacing a file's contents so that a crash or SIGKILL at any moment leaves either the old or
// the new complete file: the text goes to a temporary file beside the target, which is synced,
// renamed over the target, and the directory synced. Each write takes a fresh temporary name
// (target.tmp.XXXXXX, created exclusively), so a stray directory of that name or a second writer
// cannot break it. Plain functions, no state; POSIX only, through a FileSystem.
// A killed writer can leave its temporary file behind: removeAtomicLeftovers() at start-up.
#pragma once

#include "engine/file_system.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Returns false with a reason in r_error. No temporary remains, and the target is untouched unless
// only the final directory sync failed (the new file is then in place but may not survive a power cut).
bool writeFileAtomically(FileSystem &p_fileSystem, const std::filesystem::path &p_target, std::string_view p_contents,
		std::string &r_error);
// Whether p_name is one of the temporary names writeFileAtomically() uses for p_target.
bool isAtomicTemporaryName(const std::filesystem::path &p_target, std::string_view p_name);
// Removes the temporary files (not directories) that writes to p_target left behind; call it
// only while no other writer can be at work. Returns how many it removed.
int removeAtomicLeftovers(FileSystem &p_fileSystem, const std::filesystem::path &p_target);

} // namespace engine
