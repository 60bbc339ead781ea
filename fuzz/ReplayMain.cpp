// The entry point of a fuzz target built with the ordinary compiler, without
// libFuzzer: runs the target once over each file named on the command line, as a
// libFuzzer program does when it is given files, so that the test suite replays
// the seed corpus and the reproducers. A crash or an abort of the target ends the
// program; the last "Running:" line names the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// A target need not have one, as with libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!std::filesystem::is_regular_file(argv[i]) || !file) {
            std::fprintf(stderr, "%s: not a readable file\n", argv[i]);
            return 2;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "Running: %s (%zu bytes)\n", argv[i], bytes.size());
        // A buffer of the input's exact size, as libFuzzer hands it over.
        const auto input = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), input.get());
        LLVMFuzzerTestOneInput(input.get(), bytes.size());
    }
    std::fprintf(stderr, "Executed %d inputs\n", argc - 1);
    return 0;
}
