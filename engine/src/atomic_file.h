// Replacing a file's contents so that a crash or SIGKILL at any moment leaves either the old or
// the new complete file: the text goes to a temporary file beside the target, which is synced,
// renamed over the target, and the directory synced. Plain functions, no state; POSIX only.
// A killed writer can leave the temporary file behind: removeAtomicLeftover() at start-up.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Returns false with a reason in r_error. No temporary remains, and the target is untouched unless
// only the final directory sync failed (the new file is then in place but may not survive a power cut).
bool writeFileAtomically(const std::filesystem::path &p_target, std::string_view p_contents, std::string &r_error);
std::filesystem::path atomicTemporaryPath(const std::filesystem::path &p_target);
// Returns true when a leftover temporary file was found and removed.
bool removeAtomicLeftover(const std::filesystem::path &p_target);

} // namespace engine
