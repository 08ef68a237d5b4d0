// Kinds of documents: a numeric id and the platform codes that identify
// files of the kind, type codes ("JPEG") and extension codes made from a
// name's extension ('.' then up to three upper-case characters: ".JPG").
// The registry TZkFileType::fgAllFileTypeList, when there is one, maps files
// to kinds (TZkFile::GetZkFileType); a type also filters folder listings.
#pragma once

#include "ZkCore/TZkArray.h"
#include "ZkCore/TZkString.h"
#include "ZkCore/ZkErrors.h"

#include <cstdint>

class TZkFile;
class TZkFileTypeList;
class TZkStringUTF8;
struct TZkFileTypeFamily;

class TZkFileType
{
public:
    // The registry, and the families; both empty (null) until filled.
    static TZkFileTypeList* fgAllFileTypeList;
    static TZkClassArray<TZkFileTypeFamily>* fgFileFamilies;

    TZkFileType();
    TZkFileType(const TZkFileType& other) = default;
    TZkFileType(TZkFileType&& other) noexcept = default;
    TZkFileType& operator=(const TZkFileType& other) = default;

    unsigned GetID() const { return fID; }
    void SetID(unsigned id) { fID = id; }
    const TZkString31& GetName() const { return fName; }
    void SetName(const TZkString& name) { fName = name; }
    int32_t GetFamily() const { return fFamily; }
    void SetFamily(int32_t family) { fFamily = family; }

    bool ContainsPlatformType(const unsigned& code) const;
    // Adds a code not yet listed; nothing when the list cannot grow.
    void AddPlatformType(const unsigned& code);
    // 0 past the end.
    unsigned GetPlatformTypeByIndex(unsigned short index) const;
    unsigned short GetPlatformTypeCount() const { return (unsigned short)fPlatformTypes.GetCount(); }

    static bool IsFileFamily(int family);
    // Always 0; the family is left out when the list cannot grow.
    static ZkResult RegisterFileFamily(int family, const TZkString& name);
    // Frees the registry and the family list.
    static void ShutDown();

    // The extension code of a path: its last '.' must follow its last '/'
    // and be among its last four characters; the characters after it are
    // upper-cased. 0 without such an extension, or for one with characters
    // outside ASCII.
    static unsigned GetExtensionCode(const TZkStringUTF8& path);

private:
    TZkArray<unsigned int> fPlatformTypes;
    uint32_t fID = 0;
    TZkString31 fName;
    int32_t fFamily = 0;
};

struct TZkFileTypeFamily
{
    int32_t id = 0;
    TZkString31 name;
};

class TZkFileTypeList : public TZkClassArray<TZkFileType>
{
public:
    TZkFileTypeList();

    // Searches run from the first type and take the first match.
    TZkFileType* FindZkFileTypeByID(unsigned id) const;
    TZkFileType* FindZkFileTypeThatContainsPlatformType(const unsigned& code) const;
    // By the file's platform type code.
    TZkFileType* FindZkFileType(const TZkFile& file) const;
    unsigned FindZkFileTypeID(const TZkFile& file) const;
    // True for an empty list, else whether every type has the first's family.
    bool IsSingleFileFamily() const;
};
