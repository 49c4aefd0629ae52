// A fuzz target as an ordinary test: every input it is named, and every file
// of each directory it is named, goes once through the target, whose own
// checks end the process at the first input they reject. The ordinary test
// build replays each target's corpus, its regression inputs among it, so a
// fault that one of them shows fails the tests and not only a fuzzing run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& named) {
    std::vector<std::filesystem::path> inputs;
    if (!std::filesystem::is_directory(named)) return {named};
    for (const auto& entry : std::filesystem::directory_iterator(named))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int count, char** words) {
    std::size_t replayed = 0;
    for (int word = 1; word < count; ++word) {
        for (const auto& input : InputsOf(words[word])) {
            std::ifstream file(input, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
                return 1;
            }
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
            // Named first, so that a target that aborts leaves the input's name.
            std::fprintf(stderr, "replay: %s\n", input.c_str());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed\n", replayed);
    // A corpus that is gone or empty tests nothing.
    return replayed == 0 ? 1 : 0;
}
