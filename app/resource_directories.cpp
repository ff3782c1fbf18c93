/*
 * Picks one size class from the stage's height and takes both the folder order and the reference
 * frame from it, so the two agree.
 */
#include "resource_directories.h"

namespace zest {
namespace {

struct SizeClass {
	std::vector<std::string> directories;
	engine::Size reference;
};

const SizeClass &sizeClassFor(float p_stageHeight) {
	// The other two sets follow the class's own, as places to look for a picture it lacks.
	static const SizeClass large{{"Large", "Medium", "Small"}, {1920, 1080}};
	static const SizeClass medium{{"Medium", "Small", "Large"}, {1280, 720}};
	static const SizeClass small{{"Small", "Medium", "Large"}, {480, 320}};
	if (p_stageHeight > 768) {
		return large;
	}
	return p_stageHeight > 320 ? medium : small;
}

} // namespace

std::vector<std::string> resourceDirectoriesFor(float p_stageHeight) {
	// A copy, so that the shared list does not grow with each call.
	std::vector<std::string> directories = sizeClassFor(p_stageHeight).directories;
	directories.push_back("fonts");
	directories.push_back("Audio");
	return directories;
}

engine::Size referenceFrameFor(float p_stageHeight) { return sizeClassFor(p_stageHeight).reference; }

} // namespace zest
