// The application bundle's resources, in place of the platform's bundle
// calls: the resources folder, its localisations (the "<name>.lproj"
// folders in it), the pick of localisations that match the user's language
// preferences, and the resource search through them.
//
// The resources install beside the executable, in "share/" next to it, and
// a build tree holds the same layout, so the program runs from either. A
// test may point the search at a folder of its own.
#pragma once

#include <string>
#include <vector>

namespace Platform
{
// The application's resources folder without a trailing "/": the folder
// set with SetBundleResourcesFolder, else "share" in the executable's
// folder. Empty when neither is known.
std::string BundleResourcesFolder();
// An empty folder returns to the default.
void SetBundleResourcesFolder(const std::string& folder);

// The localisations the resources folder offers: the names of its
// "<name>.lproj" folders without the extension, sorted.
std::vector<std::string> BundleLocalizations();

// The user's language preferences, most wanted first: the entries of
// LANGUAGE (a colon-separated list), then the first set one of LC_ALL,
// LC_MESSAGES and LANG. "C" and "POSIX" carry no language and are left out.
std::vector<std::string> UserLanguagePreferences();

// From the offered localisations, those that match the preferences, in the
// order of the preferences. A preference such as "pt_BR.UTF-8" matches
// "pt_BR" or "pt-BR" first, then "pt", then the older English names of
// languages ("Portuguese"). When nothing matches, the development
// localisation: "en", else "English", else the first one offered. Empty only
// when the folder offers none.
std::vector<std::string> PreferredLocalizations(const std::vector<std::string>& offered,
                                                const std::vector<std::string>& preferences);
// The same over BundleLocalizations and UserLanguagePreferences.
std::vector<std::string> BundlePreferredLocalizations();

// The bundle's resource search: the item of that name (a file or a folder,
// no "/" in the name) in each preferred localisation's folder in turn, then
// in the development localisation's ("en" or "English"), then directly in
// the resources folder. Its full path, or empty when there is
// none (also for empty names, "." and "..").
std::string BundleResourcePath(const std::string& name);
} // namespace Platform

namespace Platform
{
// A loaded bundle: a folder "<name>.framework" (or any folder) whose
// executable is the shared library named like the folder without its
// extension ("Ostrand.framework/Ostrand"). The handle owns the loaded
// library; an empty handle holds nothing.
struct LoadedBundle
{
    void* library = nullptr;
};

// Loads the bundle's executable. False with a description of the failure
// in `error` (the folder missing, or the library not loadable); the
// description is empty when the system gave none.
bool LoadBundleExecutable(const std::string& bundleFolder, LoadedBundle& bundle, std::string& error);
// The exported function of that name, or null.
void* BundleFunction(const LoadedBundle& bundle, const char* name);
// Unloads the library and empties the handle.
void UnloadBundle(LoadedBundle& bundle);
// The folder of the running executable, with a trailing "/"; empty when
// the system does not say.
std::string ExecutableFolder();
} // namespace Platform
