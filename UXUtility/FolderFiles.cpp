// The loaders' view of a folder, over the folder iterator.
#include "FolderFiles_p.h"

#include "FileIterator.h"

#include <algorithm>
#include <memory>

namespace Halvane::Tavrin::Utility
{
std::vector<std::string> FolderFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::unique_ptr<FileIterator> iterator(FileIterator::Create(TZkStringUTF8(folder)));
    if (!iterator)
        return files;
    for (TZkStringUTF8 path = iterator->First(); iterator->More(); path = iterator->Next())
        if (!path.IsDirectory())
            files.push_back(path.GetUTF8());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsFolder(const std::string& path)
{
    return TZkStringUTF8(path).IsDirectory();
}
} // namespace Halvane::Tavrin::Utility
