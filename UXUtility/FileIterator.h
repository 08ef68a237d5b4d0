// A walk over the entries of one folder that hands out their full paths:
// files and folders alike (folders without a trailing "/"), invisible ones
// included, in the order the file system lists them. The listing is read by
// First.
//
// Use: path = First(); while More(): use path; path = Next().
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <vector>

struct FSRef;

namespace Halvane::Tavrin::Utility
{
class FileIterator
{
public:
    // The caller deletes the iterator.
    static FileIterator* Create(const TZkStringUTF8& folder);

    virtual ~FileIterator();
    void Init() {}
    void Dispose() {}

    // An empty path (and More false) when the folder is empty or cannot be
    // listed. Entries whose names are no valid text are left out.
    virtual TZkStringUTF8 First();
    virtual TZkStringUTF8 Next();
    virtual bool More() const { return fMore; }

private:
    explicit FileIterator(const TZkStringUTF8& folder);
    TZkStringUTF8 SkipNonMatching();

    TZkStringUTF8 fFolder;
    uint8_t fMore = 1;
    uint32_t fIndex = 0;
    std::vector<FSRef> fEntries;
};
} // namespace Halvane::Tavrin::Utility
