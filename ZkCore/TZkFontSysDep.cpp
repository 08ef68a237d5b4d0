// Filling the font list from the platform's faces, metrics and kerning.
#include "TZkFontSysDep.h"

#include "TZkFontList.h"

#include "Platform/Fonts/ATSUnicode.h"

#include <cstring>
#include <vector>

namespace
{
// A name record of the face as text; false when there is none or it is empty.
bool ReadFontName(ATSUFontID font, FontNameCode code, FontScriptCode script, TZkStringUTF8& out)
{
    char buffer[256];
    ByteCount length = 0;
    if (ATSUFindFontName(font, code, kFontMacintoshPlatform, script, kFontNoLanguageCode, 255, buffer,
                         &length, nullptr) != noErr ||
        length == 0)
        return false;
    size_t n = length < 255 ? length : 255;
    // A name longer than a Pascal string is cut between characters.
    while (n > 0 && n < length && (uint8_t(buffer[n]) & 0xC0) == 0x80)
        --n;
    unsigned char pascal[256];
    pascal[0] = uint8_t(n);
    std::memcpy(pascal + 1, buffer, n);
    TZkStringUTF8 text(static_cast<const unsigned char*>(pascal));
    if (text.IsEmpty())
        return false;
    out = text;
    return true;
}

// Every font of the text-layout service, in the order it lists them.
void AddTextLayoutFonts(TFontList* list)
{
    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr)
        return;
    ItemCount count = 0;
    if (ATSUFontCount(&count) != noErr || count == 0)
    {
        ATSUDisposeStyle(style);
        return;
    }
    std::vector<ATSUFontID> ids(count, 0);
    ATSUGetFontIDs(ids.data(), count, &count);
    if (count > ids.size())
        count = ItemCount(ids.size());
    const FMFontFamily systemFamily = GetSysFont();
    const FMFontFamily applicationFamily = GetAppFont();
    const FontScriptCode script = FontScriptCode(FontToScript(1));
    for (ItemCount i = 0; i < count; ++i)
    {
        ATSUFontID id = ids[i];
        if (id == kATSUInvalidFontID)
            continue;
        ATSUClearStyle(style);
        Fixed size = 0x640000; // 100 points
        ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
        ByteCount sizes[] = {4, 4};
        ATSUAttributeValuePtr values[] = {&id, &size};
        ATSCurveType curve = 0;
        if (ATSUSetAttributes(style, 2, tags, sizes, values) != noErr ||
            ATSUGetNativeCurveType(style, &curve) != noErr)
            continue;
        TZkCountedPtr<TZkFont> font;
        if (TZkFont::Create(font.Slot()) != kZkNoErr)
            continue;
        FMFontFamily family = 0;
        FMFontStyle qdStyle = 0;
        if (ATSUFontIDtoFOND(id, &family, &qdStyle) != noErr)
            continue;
        Str255 familyName;
        GetFontName(family, familyName);
        TZkStringUTF8 name(static_cast<const unsigned char*>(familyName));
        font->SetName(name);
        font->SetDisplayName(name);
        TZkStringUTF8 text;
        if (ReadFontName(id, kFontFullName, script, text))
            font->SetName(text);
        if (ReadFontName(id, kFontFamilyName, script, text))
            font->SetDisplayName(text);
        if (ReadFontName(id, kFontStyleName, script, text))
            font->SetStyleName(text);
        if (ReadFontName(id, kFontPostscriptName, 0, text))
            font->SetPostscriptName(text);
        font->SetFontNum(family);
        font->SetFontStyle(MacStyle2ZkFontStyle(qdStyle));
        font->FillinStyleNameFromStyle();

        TZkStringUTF8 fullName, displayName, styleName;
        font->GetName(fullName);
        font->GetDisplayName(displayName);
        font->GetStyleName(styleName);
        // A plain face that is not the family's regular one (Light, Medium...)
        // is kept out of the plain-name look-ups.
        if (font->GetFontStyle() == 0 && fullName != displayName && styleName != TZkStringUTF8("Regular"))
            font->SetFontStyle(kZkFontStyleNonRegularPlain);
        // Hidden and private faces.
        if (displayName.IsEmpty() || displayName.IsCharAt(0, '.') || displayName.IsCharAt(0, '%'))
            continue;
        font->SetFontImp(kZkFontImpTextLayout);
        font->SetFontType(curve == kATSQuadCurveType    ? kZkFontTypeQuadratic
                          : curve == kATSCubicCurveType ? kZkFontTypeCubic
                                                        : kZkFontTypeAny);
        if (list->InsertFontOrdered(font.Get()) && !list->DefaultFont() &&
            (family == systemFamily || family == applicationFamily))
            list->SetDefaultFont(font.Get());
    }
    ATSUDisposeStyle(style);
}
} // namespace

short ZkFontStyle2MacStyle(unsigned style)
{
    short mac = short(style & (kZkFontStyleBold | kZkFontStyleItalic | kZkFontStyleUnderline |
                               kZkFontStyleCondensed | kZkFontStyleExtended));
    if (style & kZkFontStyleShadow)
        mac |= shadow;
    if (style & kZkFontStyleOutline)
        mac |= outline;
    return mac;
}

unsigned MacStyle2ZkFontStyle(short style)
{
    unsigned word = unsigned(style) & (bold | italic | underline | condense | extend);
    if (style & shadow)
        word |= kZkFontStyleShadow;
    if (style & outline)
        word |= kZkFontStyleOutline;
    return word;
}

bool SysDepInitTrueType()
{
    return true;
}

void SysDepBuildFontList(TFontList* list, bool, bool)
{
    if (list)
        AddTextLayoutFonts(list);
}

int32_t SysDepGetMetrics(TZkFont& font, ZkFontInfo& info)
{
    TZkStringUTF8 name;
    font.GetName(name);
    short family;
    if (name.IsEmpty())
        family = 0;
    else if (name == TZkStringUTF8("A"))
        family = 1;
    else
    {
        family = font.GetFontNum();
        if (family < 1)
        {
            unsigned char pascal[256];
            family = 0;
            if (name.ToPPtr(pascal))
                GetFNum(pascal, &family);
        }
    }
    FontInfo platform{};
    FetchFontInfo(family, short(font.GetSize()), ZkFontStyle2MacStyle(font.GetFontStyle()), &platform);
    info.ascent = platform.ascent;
    info.descent = platform.descent;
    info.widMax = platform.widMax;
    info.leading = platform.leading;
    return 0;
}

TZkKerning* MakeTZkKerning(TZkFont* font)
{
    return new (std::nothrow) MacKerning(font);
}

float MacKerning::FindKerning(unsigned short first, unsigned short second)
{
    if (first == 0 && second == 0)
        return mKerningOffset;
    if (!mLoaded)
    {
        // The face of the font's family that serves its style; it is looked
        // for once, whatever comes of it.
        mLoaded = true;
        ATSUFontID face = kATSUInvalidFontID;
        if (mFont && ATSUFONDtoFontID(mFont->GetFontNum(), ZkFontStyle2MacStyle(mFont->GetFontStyle()),
                                      &face) == noErr)
            mFace = face;
    }
    float value = 0.0f;
    if (mFace == kATSUInvalidFontID || !Platform::Fonts::GetKerningPair(mFace, first, second, &value))
        return mKerningOffset;
    return value + mKerningOffset;
}
