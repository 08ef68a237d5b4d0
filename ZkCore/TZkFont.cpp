#include "TZkFont.h"

#include "TZkFontList.h"
#include "TZkFontSysDep.h"

#include "Platform/Fonts/Fonts.h"

TZkStringUTF8* TZkFont::sSystemFontName = nullptr;

TZkKerning::TZkKerning(TZkFont* font) : mFont(font), mKerningOffset(font ? font->GetKerningOffset() : 0.0f) {}

TZkFont::TZkFont() = default;

TZkFont::TZkFont(const TZkFont& source) : TZkCountedObject(), IZkFont()
{
    *this = source;
}

TZkFont::~TZkFont()
{
    delete mKerning;
}

TZkFont& TZkFont::operator=(const TZkFont& source)
{
    if (this == &source)
        return *this;
    mFontNum = source.mFontNum;
    mFontImp = source.mFontImp;
    mFontType = source.mFontType;
    mSize = source.mSize;
    mFontStyle = source.mFontStyle;
    mWeight = source.mWeight;
    mMatchKey = source.mMatchKey;
    mName = source.mName;
    mDisplayName = source.mDisplayName;
    mWord = source.mWord;
    delete mKerning;
    mKerning = nullptr;
    return *this;
}

ZkResult TZkFont::QueryInterface(const ZkGUID& iid, void** object)
{
    return TZkCountedObject::QueryInterface(iid, object);
}

int32_t TZkFont::AddRef()
{
    return TZkCountedObject::AddRef();
}

int32_t TZkFont::Release()
{
    return TZkCountedObject::Release();
}

ZkResult TZkFont::Create(TZkFont** out)
{
    TZkCountedCreateHelperNoThrow<TZkFont> helper(out);
    if (!helper.HasSlot())
        return kZkErrBadParameter;
    TZkFont* font = new (std::nothrow) TZkFont;
    if (!font)
        return kZkErrOutOfMemory;
    helper.Store(font);
    return kZkNoErr;
}

ZkResult TZkFont::Create(const TZkFont& source, TZkFont** out)
{
    TZkCountedCreateHelperNoThrow<TZkFont> helper(out);
    if (!helper.HasSlot())
        return kZkErrBadParameter;
    TZkFont* font = new (std::nothrow) TZkFont(source);
    if (!font)
        return kZkErrOutOfMemory;
    helper.Store(font);
    return kZkNoErr;
}

ZkResult TZkFont::Clone(IZkFont** out) const
{
    if (!out)
        return kZkErrBadParameter;
    if (*out)
    {
        IZkFont* old = *out;
        *out = nullptr;
        old->Release();
    }
    TZkFont* copy = nullptr;
    ZkResult result = Create(*this, &copy);
    *out = copy;
    return result;
}

void TZkFont::CopyData(IZkFont* target) const
{
    if (TZkFont* font = dynamic_cast<TZkFont*>(target))
        *font = *this;
}

int32_t TZkFont::GetFontInfo(ZkFontInfo& info)
{
    return SysDepGetMetrics(*this, info);
}

void TZkFont::CopyFontDef(TZkFont& target) const
{
    target.mName = mName;
    target.mDisplayName = mDisplayName;
    target.mFontNum = mFontNum;
    target.mFontImp = mFontImp;
    target.mFontType = mFontType;
    target.mWord = mWord;
}

void TZkFont::SetCallBacks(ZkBeginPathProc begin, ZkLineToProc lineTo, ZkCurveToProc curveTo,
                           ZkBezierToProc bezierTo, ZkEndPathProc endPath)
{
    mBeginPath = begin;
    mLineTo = lineTo;
    mCurveTo = curveTo;
    mBezierTo = bezierTo;
    mEndPath = endPath;
}

ZkResult TZkFont::BuildOutline(unsigned short character, TZkCharacterMetrics& metrics, void* user)
{
    return SysDepBuildOutline(character, *this, mBeginPath, mLineTo, mCurveTo, mBezierTo, mEndPath, metrics,
                              user);
}

ZkResult TZkFont::BuildOutline(ZkBeginPathProc begin, ZkLineToProc lineTo, ZkCurveToProc curveTo,
                               ZkBezierToProc bezierTo, ZkEndPathProc endPath, unsigned short character,
                               TZkCharacterMetrics& metrics, void* user)
{
    SetCallBacks(begin, lineTo, curveTo, bezierTo, endPath);
    ZkResult result = BuildOutline(character, metrics, user);
    SetCallBacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    return result;
}

float TZkFont::FindKerning(unsigned short first, unsigned short second)
{
    if (!mKerning)
        mKerning = MakeTZkKerning(this);
    if (!mKerning)
        return 0.0f;
    return mKerning->FindKerning(first, second) * mSize;
}

void TZkFont::FillinStyleNameFromStyle()
{
    if (!mStyleName.IsEmpty())
        return;
    static const struct
    {
        unsigned bit;
        const char* word;
    } kWords[] = {
        {kZkFontStyleExtraLight, "Extra Light"},
        {kZkFontStyleLight, "Light"},
        {kZkFontStyleThin, "Thin"},
        {kZkFontStyleMedium, "Medium"},
        {kZkFontStyleHeavy, "Heavy"},
        {kZkFontStyleSemiBold, "SemiBold"},
        {kZkFontStyleBold, "Bold"},
        {kZkFontStyleExtraBold, "Extra Bold"},
        {kZkFontStyleCondensed, "Condensed"},
        {kZkFontStyleExtended, "Extended"},
        {kZkFontStyleOutline, "Outline"},
        {kZkFontStyleShadow, "Shadow"},
        {kZkFontStyleItalic, "Italic"},
    };
    for (const auto& entry : kWords)
        if (mFontStyle & entry.bit)
        {
            if (!mStyleName.IsEmpty())
                mStyleName += TZkStringUTF8(" ");
            mStyleName += TZkStringUTF8(entry.word);
        }
    if (mStyleName.IsEmpty())
        mStyleName = "Regular";
    mFontStyle |= kZkFontStyleMadeUpName;
}

const TZkStringUTF8& TZkFont::GetSystemFontName()
{
    if (sSystemFontName)
        return *sSystemFontName;
    short number = GetSysFont();
    TFontList* list = TFontList::GetFontList();
    TZkFont* face = nullptr;
    if (list)
        list->FindFontNum(number, face);
    if (face && face->GetFontNum() == number)
        sSystemFontName = new TZkStringUTF8(face->mName);
    else
    {
        Str255 name;
        GetFontName(0, name);
        sSystemFontName = new TZkStringUTF8(static_cast<const unsigned char*>(name));
    }
    return *sSystemFontName;
}
