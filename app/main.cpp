#include "launcher.h"

#include <string>
#include <vector>

int main(int p_argc, char **p_argv) {
	std::vector<std::string> arguments(p_argv + 1, p_argv + p_argc);
	return zest::runLauncher(arguments);
}
