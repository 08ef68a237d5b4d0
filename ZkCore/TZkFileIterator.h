// A walk over the entries of one folder that fills a TZkFile for each,
// optionally only files of one TZkFileType (sub-folders always pass) and
// optionally following aliases (symbolic links). The folder's listing is
// read by First; entries come in the order the file system lists them.
//
// Use: First(file); while More(): use file; Next(file). Only one live
// iterator walks a folder at a time: another one made for the same folder
// meanwhile yields nothing (and says so in GetWalkResult).
#pragma once

#include "ZkCore/TZkStringUTF8.h"
#include "ZkCore/ZkErrors.h"

#include <cstdint>
#include <string>

class TZkFile;
class TZkFileType;

class TZkFileIterator
{
public:
    // The caller deletes the iterator; the filter is not owned.
    static TZkFileIterator* Create(const TZkStringUTF8& folder, TZkFileType* filter, bool resolveAliases);
    // The folder in the system encoding.
    static TZkFileIterator* Create(const std::string& folder, TZkFileType* filter, bool resolveAliases);

    // The live iterators, newest first.
    static TZkFileIterator* iterList;

    virtual ~TZkFileIterator();
    virtual void First(TZkFile* file) = 0;
    virtual void Next(TZkFile* file) = 0;
    // The last First or Next filled the file.
    virtual bool More() const;
    // 0 when every entry of the folder could be read so far; otherwise the
    // first failure: a folder that could not be listed, or an entry that
    // could not be read and was left out.
    virtual ZkResult GetWalkResult() const;

protected:
    TZkFileIterator(const TZkStringUTF8& folder, TZkFileType* filter, bool resolveAliases);

    TZkStringUTF8 fFolder;
    TZkFileType* fFilter;
    uint8_t fValid = 1;
    uint8_t fMore = 0;
    uint8_t fResolveAliases;
    TZkFileIterator* fNext = nullptr;
    ZkResult fWalkResult = kZkNoErr;
    // The folder as the file system resolves it, to know two names of one folder.
    std::string fIdentity;
};
