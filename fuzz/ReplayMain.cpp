// Runs the harness once over every file of the folders (and over the files)
// named on the command line, in name order, as libFuzzer would over a
// corpus: the ordinary sanitizer build replays each corpus this way.
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder-or-file...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        // Absolute: a harness may change the current folder (the front door's
        // does) before the next input is read.
        std::error_code error;
        std::filesystem::path given = std::filesystem::absolute(argv[i], error);
        if (std::filesystem::is_directory(given, error))
        {
            size_t before = inputs.size();
            for (const auto& entry : std::filesystem::directory_iterator(given, error))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            if (error || inputs.size() == before)
            {
                // A corpus that lost its files would pass without testing anything.
                std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], argv[i]);
                return 1;
            }
            std::sort(inputs.begin() + std::ptrdiff_t(before), inputs.end());
        }
        else if (std::filesystem::is_regular_file(given, error))
            inputs.push_back(given);
        else
        {
            std::fprintf(stderr, "%s: %s is neither a folder nor a file\n", argv[0], argv[i]);
            return 1;
        }
    }

    std::vector<uint8_t> bytes;
    for (const auto& path : inputs)
    {
        if (!ReadWhole(path, bytes))
        {
            std::fprintf(stderr, "%s: can't read %s\n", argv[0], path.c_str());
            return 1;
        }
        // Named before it runs, so a crash says which input it was.
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
        // A block of exactly the input's size, as libFuzzer passes it, so
        // that a read past its end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    }
    std::fprintf(stderr, "%s: %zu inputs replayed\n", argv[0], inputs.size());
    return 0;
}
