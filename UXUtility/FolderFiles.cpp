// Stands in for the folder iterator of the file library until it is part of
// the build; the loaders call only these two functions.
#include "FolderFiles_p.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Halvane::Tavrin::Utility
{
std::vector<std::string> FolderFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_directory(error))
            files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}
} // namespace Halvane::Tavrin::Utility
