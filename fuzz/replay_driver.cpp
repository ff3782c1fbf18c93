// Stands in for libFuzzer where the compiler has none: runs the fuzz target once on every file
// named on the command line, or found (in name order) in a folder named there. Fails when it finds
// no input at all, so a missing seed corpus does not pass as a green test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *p_data, std::size_t p_size);

int main(int p_argc, char **p_argv) {
	std::vector<std::filesystem::path> inputs;
	for (int i = 1; i < p_argc; ++i) {
		std::filesystem::path argument = p_argv[i];
		if (std::filesystem::is_directory(argument)) {
			for (const auto &entry : std::filesystem::directory_iterator(argument)) {
				if (entry.is_regular_file()) {
					inputs.push_back(entry.path());
				}
			}
		} else {
			inputs.push_back(argument);
		}
	}
	std::sort(inputs.begin(), inputs.end());
	for (const auto &input : inputs) {
		std::ifstream file(input, std::ios::binary);
		if (!file) {
			std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
			return 1;
		}
		std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		std::printf("replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
		LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
	}
	std::printf("replay: %zu inputs\n", inputs.size());
	return inputs.empty() ? 1 : 0;
}
