// What the file tests share: a counted file object that releases itself,
// and a private temporary folder per test.
#pragma once

#include "Platform/Files/tests/TestFolder.h"
#include "ZkCore/TZkFile.h"

#include <string>

class FileObject
{
public:
    FileObject() { TZkFile::Create(&mFile, 0, 0); }
    explicit FileObject(const std::string& path, bool folder = false) : FileObject()
    {
        mFile->SetWithFullPathName(TZkStringUTF8(path), folder);
    }
    ~FileObject()
    {
        if (mFile)
            mFile->Release();
    }
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    TZkFile* operator->() const { return mFile; }
    TZkFile& operator*() const { return *mFile; }
    TZkFile* Get() const { return mFile; }

private:
    TZkFile* mFile = nullptr;
};

inline std::string Text(const TZkStringUTF8& s)
{
    return s.GetUTF8();
}
