// The platform environment: product names, version strings and settings,
// keyed by name. The loader fills it once before the core starts; every
// part of the program reads it afterwards. A key nobody set reads as an
// empty string.
#pragma once

#include <map>
#include <string>

namespace Halvane::Tavrin
{
// Replaces the whole environment with a copy of the map.
void setPlatformEnviroment(const std::map<std::string, std::string>& environment);
// The value stored under the key. A missing key is added with an empty
// value, so the reference stays valid and later calls see the same entry.
std::string& getEnvVariable(const std::string& key);
// The same value taken in the system encoding, as a wide string.
std::wstring getEnvVariableW(const std::string& key);
// The sixteen entries the loader builds afresh on every start.
std::map<std::string, std::string> loaderEnvironment();
} // namespace Halvane::Tavrin
