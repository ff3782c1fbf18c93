#include "resource_directories.h"

namespace zest {

std::vector<std::string> resourceDirectoriesFor(float p_frameHeight) {
	std::vector<std::string> directories;
	if (p_frameHeight > 768) {
		directories = {"Large", "Medium", "Small"};
	} else if (p_frameHeight > 320) {
		directories = {"Medium", "Small", "Large"};
	} else {
		directories = {"Small", "Medium", "Large"};
	}
	directories.push_back("fonts");
	directories.push_back("Audio");
	return directories;
}

} // namespace zest
