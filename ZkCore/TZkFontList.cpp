#include "TZkFontList.h"

#include "TZkFontSysDep.h"

TFontList* TFontList::sFontList = nullptr;
bool TFontList::sTrueTypeInstalled = false;
bool TFontList::sInFindFontNum = false;

namespace
{
// Releases and clears what the out-pointer holds, then hands out the font
// with a reference of its own.
void HandOut(IZkFont** out, TZkFont* font)
{
    if (!out)
        return;
    if (*out)
    {
        IZkFont* old = *out;
        *out = nullptr;
        old->Release();
    }
    if (font)
    {
        font->AddRef();
        *out = font;
    }
}
} // namespace

TFontList::~TFontList()
{
    mDefaultFont = nullptr;
    mFonts.ArrayFree();
    mFonts.Disown();
}

ZkResult TFontList::QueryInterface(const ZkGUID& iid, void** object)
{
    return TZkCountedObject::QueryInterface(iid, object);
}

int32_t TFontList::AddRef()
{
    return TZkCountedObject::AddRef();
}

int32_t TFontList::Release()
{
    return TZkCountedObject::Release();
}

int TFontList::GetFont(unsigned index, IZkFont** out)
{
    HandOut(out, nullptr);
    if (index >= CountFonts())
        return -1;
    HandOut(out, At(int(index)));
    return 0;
}

int TFontList::GetDefaultFont(IZkFont** out)
{
    HandOut(out, mDefaultFont.Get());
    return mDefaultFont.Get() ? 0 : -1;
}

int TFontList::SetPreferedDefaultFont(const TZkStringUTF8& name)
{
    TZkFont* found = nullptr;
    int result = FindFont(name, kZkFontTypeAny, 0, 0, found, 0);
    if (result < 1)
        return -1;
    mDefaultFont = found;
    return result;
}

int TFontList::GetSystemFont(IZkFont** out)
{
    return FindFont(TZkFont::GetSystemFontName(), out);
}

int TFontList::FindFont(const TZkStringUTF8& name, IZkFont** out)
{
    return FindFont(name, kZkFontTypeAny, 0, 0, out, 0);
}

int TFontList::FindFont(const TZkStringUTF8& name, ZkFontType type, unsigned style, unsigned key,
                        IZkFont** out, int unused)
{
    HandOut(out, nullptr);
    TZkFont* found = nullptr;
    int result = FindFont(name, type, style, int(key), found, unused);
    HandOut(out, found);
    return result;
}

int TFontList::FindFontByNum(short number, IZkFont** out)
{
    TZkFont* found = nullptr;
    if (sInFindFontNum)
        return 0;
    HandOut(out, nullptr);
    int result = FindFontNum(number, found);
    HandOut(out, found);
    return result;
}

TFontList* TFontList::GetFontList()
{
    if (!sFontList)
        BuildFontList(true);
    return sFontList;
}

void TFontList::BuildFontList(bool)
{
    sTrueTypeInstalled = SysDepInitTrueType();
    TFontList* list = new (std::nothrow) TFontList;
    if (!list)
        return;
    // Stored before loading: loading asks for the system font's name, which
    // searches this list.
    sFontList = list;
    list->LoadFonts();
}

void TFontList::InitPlatformFonts()
{
    sTrueTypeInstalled = SysDepInitTrueType();
}

void TFontList::ShutDown()
{
    delete sFontList;
    sFontList = nullptr;
}

void TFontList::LoadFonts()
{
    SysDepBuildFontList(this, true, true);
    if (mDefaultFont.Get())
        return;
    TZkFont* found = nullptr;
    if (FindFont(TZkFont::GetSystemFontName(), kZkFontTypeAny, 0, 0, found, 0) > 0)
        mDefaultFont = found;
    else if (CountFonts() > 0)
        mDefaultFont = At(0);
}

bool TFontList::InsertFontOrdered(TZkFont* font)
{
    if (!font)
        return false;
    uint32_t count = mFonts.GetElemCount();
    uint32_t position = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        TZkFont* existing = mFonts.GetElem(i);
        if (font->mDisplayName < existing->mDisplayName)
        {
            position = i;
            break;
        }
        if (font->mDisplayName != existing->mDisplayName || font->mStyleName != existing->mStyleName)
            continue;
        if (font->mFontType > kZkFontTypeCubic)
            continue; // a face of undetermined kind never merges
        bool existingMadeUp = existing->mFontStyle & kZkFontStyleMadeUpName;
        bool newMadeUp = font->mFontStyle & kZkFontStyleMadeUpName;
        bool newWins;
        if (existingMadeUp && !newMadeUp)
            newWins = true;
        else if (newMadeUp && !existingMadeUp)
            newWins = false;
        else
            newWins = existing->mFontType != kZkFontTypeCubic && font->mFontType == kZkFontTypeCubic;
        if (newWins)
        {
            existing->mName = font->mName;
            existing->mPostscriptName = font->mPostscriptName;
            existing->mFontNum = font->mFontNum;
            existing->mFontType = font->mFontType;
            existing->mFontImp = font->mFontImp;
            existing->mFontStyle = font->mFontStyle;
            existing->mSize = font->mSize;
            existing->mWeight = font->mWeight;
            existing->mMatchKey = font->mMatchKey;
            existing->mKerningOffset = font->mKerningOffset;
            existing->mFlag = font->mFlag;
            existing->mWord = font->mWord;
        }
        return false;
    }
    return mFonts.InsertElem(position, font);
}

int TFontList::FindFont(const TZkStringUTF8& name, ZkFontType type, unsigned style, int key, TZkFont*& out,
                        int)
{
    TZkStringUTF8 wanted(name);
    if (wanted.FindCharPos('_') == 0)
        wanted.EraseStr(0, 1);
    out = nullptr;
    uint32_t count = mFonts.GetElemCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        TZkFont* font = mFonts.GetElem(i);
        if (!font->mName.IsEqualNotCaseSensitive(wanted))
            continue;
        if (type != kZkFontTypeAny && type != font->mFontType)
            continue;
        if (style != kZkFontStyleNotSet && (style & 0xFF03) != font->mFontStyle)
            continue;
        if (key != 0 && uint32_t(key) != font->mMatchKey)
            continue;
        out = font;
        return int(i) + 1;
    }
    out = mDefaultFont.Get();
    return -1;
}

int TFontList::FindFontNum(short number, TZkFont*& out)
{
    if (sInFindFontNum)
        return 0;
    sInFindFontNum = true;
    int result = 0;
    out = mDefaultFont.Get();
    uint32_t count = mFonts.GetElemCount();
    for (uint32_t i = 0; i < count; ++i)
        if (mFonts.GetElem(i)->mFontNum == number)
        {
            out = mFonts.GetElem(i);
            result = int(i);
            break;
        }
    sInFindFontNum = false;
    return result;
}

void TFontList::AddFontsInFile(const TZkFile&, TZkCountedPtrArray<TZkFont>&) {}
