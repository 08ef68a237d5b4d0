#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Fuzz
{
namespace
{
std::string gFolder;

void RemoveFolder()
{
    if (gFolder.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(gFolder, error);
}

} // namespace

void Fail(const char* harness, const std::string& what)
{
    std::fprintf(stderr, "fuzz_%s: %s\n", harness, what.c_str());
    std::fflush(stderr);
    std::abort();
}

const std::string& PrivateFolder()
{
    if (!gFolder.empty())
        return gFolder;
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        Fail("support", "no private folder can be made in " + pattern);
    gFolder = pattern;
    std::atexit(RemoveFolder);
    std::string data = gFolder + "/data";
    mkdir(data.c_str(), 0700);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    return gFolder;
}

std::string WriteFile(const char* name, const void* bytes, size_t size)
{
    std::string path = PrivateFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        Fail("support", "can't write " + path);
    bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        Fail("support", "can't write " + path);
    return path;
}

} // namespace Fuzz
