// Runs a fuzz target without libFuzzer over files and folders of inputs, so
// a finding replays in any build (under a debugger, valgrind or the
// sanitizers) and the seed corpora run as tests. Each file is read into a
// block of exactly its size, as libFuzzer hands inputs over, so a read past
// its end is a read past the block.
#include "scan_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

bool replay_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.string().c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    LLVMFuzzerTestOneInput(block.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> inputs;
        if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    inputs.push_back(entry.path());
                }
            }
            std::sort(inputs.begin(), inputs.end());
        } else {
            inputs.push_back(path);
        }
        for (const auto &input : inputs) {
            if (!replay_file(input)) {
                return 1;
            }
            ++files;
        }
    }
    // The scan targets leave a scan open for the next input, as they do
    // between libFuzzer's runs (its rows need not all be written); release
    // it unscored, as unloading the library would, so the memory checkers
    // see nothing left at exit.
    fuzz_support::release_scan();
    std::printf("replayed %d inputs\n", files);
    // A replay that found nothing to run is a broken test, not a pass.
    return files > 0 ? 0 : 1;
}
