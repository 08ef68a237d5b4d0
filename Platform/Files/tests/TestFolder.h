// A private temporary folder for one test, removed with everything in it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TestFolder
{
public:
    TestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-files-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        char resolved[4096];
        mPath = made && realpath(made, resolved) ? resolved : "";
    }
    ~TestFolder()
    {
        if (mPath.empty())
            return;
        std::error_code error;
        // Locked items inside must be writable again before they can go.
        for (auto it = std::filesystem::recursive_directory_iterator(mPath, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (!it->is_symlink())
                chmod(it->path().c_str(), 0700);
        std::filesystem::remove_all(mPath, error);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    std::string Write(const std::string& name, const std::string& contents) const
    {
        std::string path = *this / name;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    std::string MakeFolder(const std::string& name) const
    {
        std::string path = *this / name;
        std::filesystem::create_directories(path);
        return path;
    }

private:
    std::string mPath;
};

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Whether the folder's file system keeps user extended attributes.
#include <sys/xattr.h>

inline bool SupportsUserAttributes(const std::string& folder)
{
    std::string probe = folder + "/.attribute-probe";
    std::ofstream(probe) << "x";
    bool supported = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    unlink(probe.c_str());
    return supported;
}

// Sets an environment variable for the life of the object.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : mName(name)
    {
        const char* old = std::getenv(name);
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOld;
    bool mHad = false;
};
