#include "FileUtilities.h"

#include "ZkCore/TMAC_ZkFile.h"

OSErr FSPathMakeRef(const TZkStringUTF8& path, FSRef* ref, unsigned char* isFolder)
{
    std::string bytes;
    if (!PathBytesOf(path, bytes))
        return fnfErr;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(bytes.c_str()), ref, isFolder);
}
