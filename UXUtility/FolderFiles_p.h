// The files of a folder, for the image loaders that pick among them.
#pragma once

#include <string>
#include <vector>

namespace Halvane::Tavrin::Utility
{
// Full paths of the entries of the folder that are not folders, in name
// order; empty when the folder can't be read.
std::vector<std::string> FolderFiles(const std::string& folder);
// True when the path names a folder.
bool IsFolder(const std::string& path);
} // namespace Halvane::Tavrin::Utility
