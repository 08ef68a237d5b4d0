#include "TZkFileType.h"

#include "TZkFile.h"
#include "TZkStringUTF8.h"

#include <new>

TZkFileTypeList* TZkFileType::fgAllFileTypeList = nullptr;
TZkClassArray<TZkFileTypeFamily>* TZkFileType::fgFileFamilies = nullptr;

namespace
{
// Each growth step is what fits in 128 KiB for the element sizes of the
// original layout: 4 bytes a code, 72 a type, 52 a family.
constexpr uint32_t kCodeStep = 32768;
constexpr uint32_t kTypeStep = 1820;
constexpr uint32_t kFamilyStep = 2520;
} // namespace

TZkFileType::TZkFileType() : fPlatformTypes(kCodeStep, true)
{
    fPlatformTypes.SetFlags(fPlatformTypes.GetFlags() | TZkArrayFlags::kProportional);
}

bool TZkFileType::ContainsPlatformType(const unsigned& code) const
{
    for (uint32_t i = 0; i < fPlatformTypes.GetCount(); ++i)
        if (fPlatformTypes[i] == code)
            return true;
    return false;
}

void TZkFileType::AddPlatformType(const unsigned& code)
{
    if (!ContainsPlatformType(code))
        fPlatformTypes.AppendElem(code);
}

unsigned TZkFileType::GetPlatformTypeByIndex(unsigned short index) const
{
    return index < fPlatformTypes.GetCount() ? fPlatformTypes[index] : 0;
}

bool TZkFileType::IsFileFamily(int family)
{
    if (!fgFileFamilies)
        return false;
    for (uint32_t i = 0; i < fgFileFamilies->GetCount(); ++i)
        if ((*fgFileFamilies)[i].id == family)
            return true;
    return false;
}

ZkResult TZkFileType::RegisterFileFamily(int family, const TZkString& name)
{
    if (!fgFileFamilies)
    {
        fgFileFamilies = new (std::nothrow) TZkClassArray<TZkFileTypeFamily>;
        if (!fgFileFamilies)
            return kZkNoErr;
        fgFileFamilies->ArrayAlloc(0, 0, kFamilyStep);
        fgFileFamilies->SetFlags(fgFileFamilies->GetFlags() | TZkArrayFlags::kProportional);
    }
    TZkFileTypeFamily entry;
    entry.id = family;
    entry.name = name;
    fgFileFamilies->AppendElem(entry);
    return kZkNoErr;
}

void TZkFileType::ShutDown()
{
    if (fgAllFileTypeList)
    {
        fgAllFileTypeList->ArrayFree();
        delete fgAllFileTypeList;
        fgAllFileTypeList = nullptr;
    }
    if (fgFileFamilies)
    {
        fgFileFamilies->ArrayFree();
        delete fgFileFamilies;
        fgFileFamilies = nullptr;
    }
}

unsigned TZkFileType::GetExtensionCode(const TZkStringUTF8& path)
{
    unsigned long length = path.Length();
    unsigned long dot = path.FindCharPosFromRight('.');
    unsigned long slash = path.FindCharPosFromRight('/');
    if (dot == TZkStringUTF8::kNotFound || (slash != TZkStringUTF8::kNotFound && dot < slash) ||
        dot + 4 < length)
        return 0;
    unsigned code = unsigned('.') << 24;
    int shift = 16;
    for (unsigned long i = dot + 1; i < length; ++i, shift -= 8)
    {
        unsigned short unit = path.GetChar(i);
        if (unit == 0 || unit > 0x7F)
            return 0;
        if (unit >= 'a' && unit <= 'z')
            unit = (unsigned short)(unit - 'a' + 'A');
        code |= unsigned(unit) << shift;
    }
    return code;
}

TZkFileTypeList::TZkFileTypeList()
{
    ArrayAlloc(0, 0, kTypeStep);
    SetFlags(GetFlags() | kProportional);
}

TZkFileType* TZkFileTypeList::FindZkFileTypeByID(unsigned id) const
{
    for (uint32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i].GetID() == id)
            return const_cast<TZkFileType*>(&(*this)[i]);
    return nullptr;
}

TZkFileType* TZkFileTypeList::FindZkFileTypeThatContainsPlatformType(const unsigned& code) const
{
    for (uint32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i].ContainsPlatformType(code))
            return const_cast<TZkFileType*>(&(*this)[i]);
    return nullptr;
}

TZkFileType* TZkFileTypeList::FindZkFileType(const TZkFile& file) const
{
    unsigned code = 0;
    if (file.GetPlatformFileType(code) != kZkNoErr)
        return nullptr;
    return FindZkFileTypeThatContainsPlatformType(code);
}

unsigned TZkFileTypeList::FindZkFileTypeID(const TZkFile& file) const
{
    TZkFileType* type = FindZkFileType(file);
    return type ? type->GetID() : 0;
}

bool TZkFileTypeList::IsSingleFileFamily() const
{
    for (uint32_t i = 1; i < GetCount(); ++i)
        if ((*this)[i].GetFamily() != (*this)[0].GetFamily())
            return false;
    return true;
}
