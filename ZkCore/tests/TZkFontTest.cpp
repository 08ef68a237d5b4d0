#include "ZkCore/TZkCountedPtrArray.h"
#include "ZkCore/TZkFont.h"
#include "ZkCore/TZkFontList.h"
#include "ZkCore/TZkFontSysDep.h"

#include "Platform/Fonts/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
class TestFontsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestFonts::Use(); }
};
const auto* const gFonts = ::testing::AddGlobalTestEnvironment(new TestFontsEnvironment);

// A counted object that reports its count.
class Counted : public TZkCountedObject
{
public:
    int32_t Count()
    {
        AddRef();
        return Release();
    }
};

// What the outline callbacks received.
struct Outline
{
    struct Call
    {
        char kind; // 'b' begin, 'l' line, 'q' quadratic, 'c' cubic, 'e' end
        bool cubic;
        std::vector<TOutlinePoint> points;
    };
    std::vector<Call> calls;

    int Contours() const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == 'b';
        return n;
    }
    int Count(char kind) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == kind;
        return n;
    }
};

int Begin(const TOutlinePoint& p, bool cubic, void* user)
{
    static_cast<Outline*>(user)->calls.push_back({'b', cubic, {p}});
    return 0;
}
int LineTo(const TOutlinePoint& p, void* user)
{
    static_cast<Outline*>(user)->calls.push_back({'l', false, {p}});
    return 0;
}
int CurveTo(const TOutlinePoint& c, const TOutlinePoint& p, void* user)
{
    static_cast<Outline*>(user)->calls.push_back({'q', false, {c, p}});
    return 0;
}
int BezierTo(const TOutlinePoint& c1, const TOutlinePoint& c2, const TOutlinePoint& p, void* user)
{
    static_cast<Outline*>(user)->calls.push_back({'c', false, {c1, c2, p}});
    return 0;
}
int EndPath(void* user)
{
    static_cast<Outline*>(user)->calls.push_back({'e', false, {}});
    return 1; // results are ignored
}

// A list face by full name, with a reference of the caller's.
TZkCountedPtr<TZkFont> ListFace(const char* name)
{
    TFontList* list = TFontList::GetFontList();
    for (unsigned i = 0; list && i < list->CountFonts(); ++i)
    {
        TZkStringUTF8 full;
        list->At(int(i))->GetName(full);
        if (full == TZkStringUTF8(name))
            return TZkCountedPtr<TZkFont>(list->At(int(i)));
    }
    return {};
}

// Each contour's calls from begin to end; the end point of each call.
std::vector<std::vector<Outline::Call>> SplitContours(const Outline& outline)
{
    std::vector<std::vector<Outline::Call>> contours;
    for (const Outline::Call& call : outline.calls)
    {
        if (call.kind == 'b')
            contours.emplace_back();
        if (!contours.empty())
            contours.back().push_back(call);
    }
    return contours;
}
} // namespace

TEST(TZkCountedPtrArray, StartsEmptyWithProportionalGrowth)
{
    TZkCountedPtrArray<Counted> array;
    EXPECT_EQ(array.GetElemCount(), 0u);
    EXPECT_EQ(array.GetElemSpace(), 0u);
    EXPECT_EQ(array.GetControl(), 0xB0008000u);
}

TEST(TZkCountedPtrArray, GrowsByAFifthOfTheCountAndHoldsReferences)
{
    TZkCountedPtrArray<Counted> array;
    std::vector<Counted*> objects;
    for (int i = 0; i < 11; ++i)
        objects.push_back(new Counted);
    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 11; ++i)
    {
        ASSERT_TRUE(array.InsertElem(i, objects[i]));
        capacities.push_back(array.GetElemSpace());
    }
    // From 10 to 11 with a full storage: block min(32768, 10 / 5 + 1) = 3,
    // capacity 12.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 8, 8, 10, 10, 12}));
    EXPECT_EQ(objects[0]->Count(), 2);

    // Inserting in the middle moves the rest on; storing the same pointer
    // again changes nothing.
    Counted* middle = new Counted;
    ASSERT_TRUE(array.InsertElem(3, middle));
    EXPECT_EQ(array[3], middle);
    EXPECT_EQ(array[4], objects[3]);
    EXPECT_EQ(array.GetElemCount(), 12u);
    EXPECT_TRUE(array.SetElem(3, middle));
    EXPECT_EQ(middle->Count(), 2);
    // Beyond the count: the gap is null.
    ASSERT_TRUE(array.InsertElem(15, middle));
    EXPECT_EQ(array.GetElemCount(), 16u);
    EXPECT_EQ(array[14], nullptr);
    EXPECT_EQ(middle->Count(), 3);
    // Shrinking releases the removed elements.
    ASSERT_TRUE(array.SetElemCount(3));
    EXPECT_EQ(middle->Count(), 1);
    EXPECT_EQ(objects[5]->Count(), 1);
    EXPECT_EQ(objects[0]->Count(), 2);
    array.ArrayFree();
    EXPECT_EQ(objects[0]->Count(), 1);
    middle->Release();
    for (Counted* object : objects)
        object->Release();
}

TEST(TZkFont, NewFontDefaultsAndCopies)
{
    TZkCountedPtr<TZkFont> font;
    ASSERT_EQ(TZkFont::Create(font.Slot()), kZkNoErr);
    EXPECT_EQ(font->GetFontNum(), 0);
    EXPECT_EQ(font->GetFontType(), kZkFontTypeAny);
    EXPECT_EQ(font->GetFontImp(), kZkFontImpNone);
    EXPECT_EQ(font->GetFontStyle(), 0x80000000u);
    EXPECT_EQ(font->GetSize(), 72.0f);
    EXPECT_EQ(font->GetWeight(), 400u);

    font->SetName("Face");
    font->SetDisplayName("Family");
    font->SetStyleName("Bold");
    font->SetPostscriptName("Face-Bold");
    font->SetFontNum(300);
    font->SetFontType(kZkFontTypeCubic);
    font->SetFontImp(kZkFontImpTextLayout);
    font->SetFontStyle(1);
    font->SetSize(12.0f);
    font->SetWeight(700);
    font->SetMatchKey(9);
    font->SetKerningOffset(0.5f);

    // Assignment leaves the style name, PostScript name and kerning offset.
    TZkCountedPtr<TZkFont> other;
    ASSERT_EQ(TZkFont::Create(other.Slot()), kZkNoErr);
    other->SetStyleName("Keep");
    other->SetKerningOffset(0.25f);
    font->CopyData(other.Get());
    TZkStringUTF8 text;
    other->GetName(text);
    EXPECT_EQ(text, TZkStringUTF8("Face"));
    other->GetDisplayName(text);
    EXPECT_EQ(text, TZkStringUTF8("Family"));
    other->GetStyleName(text);
    EXPECT_EQ(text, TZkStringUTF8("Keep"));
    other->GetPostscriptName(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(other->GetKerningOffset(), 0.25f);
    EXPECT_EQ(other->GetFontNum(), 300);
    EXPECT_EQ(other->GetSize(), 12.0f);
    EXPECT_EQ(other->GetWeight(), 700u);
    EXPECT_EQ(other->GetMatchKey(), 9u);

    // A clone is a copy as assignment makes it, handed out as the interface.
    IZkFont* clone = nullptr;
    ASSERT_EQ(font->Clone(&clone), kZkNoErr);
    ASSERT_NE(clone, nullptr);
    clone->GetStyleName(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(clone->GetFontStyle(), 1u);
    clone->Release();

    // CopyFontDef copies only the definition.
    TZkCountedPtr<TZkFont> def;
    TZkFont::Create(def.Slot());
    font->CopyFontDef(*def);
    def->GetName(text);
    EXPECT_EQ(text, TZkStringUTF8("Face"));
    EXPECT_EQ(def->GetFontNum(), 300);
    EXPECT_EQ(def->GetFontType(), kZkFontTypeCubic);
    EXPECT_EQ(def->GetSize(), 72.0f);
    EXPECT_EQ(def->GetFontStyle(), 0x80000000u);
}

TEST(TZkFont, MadeUpStyleNames)
{
    const struct
    {
        unsigned style;
        const char* name;
    } cases[] = {
        {0x0, "Regular"},
        {0x1 | 0x2, "Bold Italic"},
        {0x100 | 0x1, "Extra Light Bold"},
        {0x4000 | 0x200, "Light Thin"},
        {0x20 | 0x8 | 0x10, "Condensed Outline Shadow"},
        {0x4, "Regular"},
    };
    for (const auto& c : cases)
    {
        TZkCountedPtr<TZkFont> font;
        TZkFont::Create(font.Slot());
        font->SetFontStyle(c.style);
        font->FillinStyleNameFromStyle();
        TZkStringUTF8 name;
        font->GetStyleName(name);
        EXPECT_EQ(std::string(name), c.name) << c.style;
        EXPECT_EQ(font->GetFontStyle(), c.style | 0x20000000u);
    }
    // A style name that is there stays, and no bit is set.
    TZkCountedPtr<TZkFont> named;
    TZkFont::Create(named.Slot());
    named->SetFontStyle(1);
    named->SetStyleName("Fett");
    named->FillinStyleNameFromStyle();
    EXPECT_EQ(named->GetFontStyle(), 1u);
}

TEST(TZkFont, StyleWordAndPlatformStyle)
{
    // Shadow and outline exchange places; other bits are dropped.
    EXPECT_EQ(ZkFontStyle2MacStyle(0x8), 0x10);
    EXPECT_EQ(ZkFontStyle2MacStyle(0x10), 0x8);
    EXPECT_EQ(ZkFontStyle2MacStyle(0x1 | 0x2 | 0x4 | 0x20 | 0x40), 0x67);
    EXPECT_EQ(ZkFontStyle2MacStyle(0x80000000u | 0x20000000u | 0x400 | 0x1), 0x1);
    EXPECT_EQ(MacStyle2ZkFontStyle(0x10), 0x8u);
    EXPECT_EQ(MacStyle2ZkFontStyle(0x8), 0x10u);
    EXPECT_EQ(MacStyle2ZkFontStyle(short(0xFF)), 0x7Fu);
}

TEST(TZkFont, KerningInPointsAtTheSize)
{
    TZkCountedPtr<TZkFont> sans = ListFace("DejaVu Sans");
    ASSERT_TRUE(sans.Get());
    TZkCountedPtr<TZkFont> font;
    TZkFont::Create(*sans, font.Slot());
    font->SetSize(12.0f);
    // DejaVu Sans kerns A-V by -131 of 2048 units: closer, so negative.
    EXPECT_NEAR(font->FindKerning('A', 'V'), -131.0f / 2048.0f * 12.0f, 1e-5);
    EXPECT_EQ(font->FindKerning('H', 'H'), 0.0f);
    EXPECT_EQ(font->FindKerning(0, 0), 0.0f);
    font->SetSize(24.0f);
    EXPECT_NEAR(font->FindKerning('A', 'V'), -131.0f / 2048.0f * 24.0f, 1e-5);

    // The offset is added to every value; the pair (0, 0) is the offset alone.
    TZkCountedPtr<TZkFont> offset;
    TZkFont::Create(*sans, offset.Slot());
    offset->SetKerningOffset(0.5f);
    offset->SetSize(10.0f);
    EXPECT_EQ(offset->FindKerning(0, 0), 5.0f);
    EXPECT_NEAR(offset->FindKerning('A', 'V'), (0.5f - 131.0f / 2048.0f) * 10.0f, 1e-5);

    // A face whose family is unknown kerns by nothing.
    TZkCountedPtr<TZkFont> unknown;
    TZkFont::Create(unknown.Slot());
    unknown->SetFontNum(12);
    EXPECT_EQ(unknown->FindKerning('A', 'V'), 0.0f);
}

TEST(TZkFont, MetricsOfTheFace)
{
    TZkCountedPtr<TZkFont> sans = ListFace("DejaVu Sans");
    ASSERT_TRUE(sans.Get());
    TZkCountedPtr<TZkFont> font;
    TZkFont::Create(*sans, font.Slot());
    font->SetSize(100.0f);
    ZkFontInfo info{};
    EXPECT_EQ(font->GetFontInfo(info), 0);
    EXPECT_EQ(info.ascent, 93);
    EXPECT_EQ(info.descent, 24);
    // A font named "A" reads the application font, here DejaVu Sans too.
    TZkCountedPtr<TZkFont> a;
    TZkFont::Create(a.Slot());
    a->SetName("A");
    a->SetSize(100.0f);
    ZkFontInfo appInfo{};
    a->GetFontInfo(appInfo);
    EXPECT_EQ(appInfo.ascent, 93);
    // Without a number, the name finds the family.
    TZkCountedPtr<TZkFont> byName;
    TZkFont::Create(byName.Slot());
    byName->SetName("DejaVu Serif");
    byName->SetSize(100.0f);
    ZkFontInfo serif{};
    byName->GetFontInfo(serif);
    EXPECT_GT(serif.ascent, 80);
}

// Sizes the font manager's 16 bits cannot hold saturate: a very large font
// is as large as it can be, never a negative one; a size that is no number
// has no metrics.
TEST(TZkFont, MetricsOfSizesBeyondSixteenBits)
{
    TZkCountedPtr<TZkFont> sans = ListFace("DejaVu Sans");
    ASSERT_TRUE(sans.Get());
    TZkCountedPtr<TZkFont> font;
    TZkFont::Create(*sans, font.Slot());
    font->SetSize(32767.0f);
    ZkFontInfo largest{};
    font->GetFontInfo(largest);
    ASSERT_GT(largest.ascent, 0);
    for (float size : {40000.0f, 65536.0f + 100.0f, 1e30f, std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(size);
        font->SetSize(size);
        ZkFontInfo info{};
        EXPECT_EQ(font->GetFontInfo(info), 0);
        EXPECT_EQ(info.ascent, largest.ascent);
        EXPECT_EQ(info.descent, largest.descent);
    }
    font->SetSize(std::numeric_limits<float>::quiet_NaN());
    ZkFontInfo none{};
    font->GetFontInfo(none);
    EXPECT_EQ(none.ascent, 0);
    EXPECT_EQ(none.widMax, 0);
}

TEST(TZkFont, QuadraticOutlineIsLeftOpenYUp)
{
    TZkCountedPtr<TZkFont> sans = ListFace("DejaVu Sans");
    ASSERT_TRUE(sans.Get());
    TZkCountedPtr<TZkFont> font;
    TZkFont::Create(*sans, font.Slot());
    font->SetSize(100.0f);

    // 'I' is one rectangle: three lines, the fourth left to the consumer.
    Outline outline;
    TZkCharacterMetrics metrics{};
    ASSERT_EQ(font->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, 'I', metrics, &outline),
              kZkNoErr);
    ASSERT_EQ(outline.Contours(), 1);
    EXPECT_FALSE(outline.calls[0].cubic);
    EXPECT_EQ(outline.Count('l'), 3);
    EXPECT_EQ(outline.Count('e'), 1);
    const TOutlinePoint start = outline.calls[0].points[0];
    const TOutlinePoint last = outline.calls[outline.calls.size() - 2].points.back();
    EXPECT_FALSE(start.x == last.x && start.y == last.y);
    // Y up: the letter stands above the baseline, as tall as the cap height
    // (1493 of 2048 units).
    float top = -1e9f, bottom = 1e9f;
    for (const auto& call : outline.calls)
        for (const TOutlinePoint& p : call.points)
        {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
    EXPECT_NEAR(top, 1493.0f / 2048.0f * 100.0f, 0.01f);
    EXPECT_NEAR(bottom, 0.0f, 0.01f);
    EXPECT_NEAR(metrics.advanceX, 604.0f / 2048.0f * 100.0f, 0.01f);
    EXPECT_EQ(metrics.advanceY, 0.0f);
    EXPECT_GT(metrics.leftSideBearing, 0.0f);
    // The interface form clears the callbacks afterwards.
    EXPECT_EQ(font->BeginPathProc(), nullptr);
    EXPECT_EQ(font->EndPathProc(), nullptr);

    // 'O' has two contours of quadratic curves.
    Outline o;
    font->SetCallBacks(Begin, LineTo, CurveTo, BezierTo, EndPath);
    ASSERT_EQ(font->BuildOutline('O', metrics, &o), kZkNoErr);
    EXPECT_EQ(o.Contours(), 2);
    EXPECT_EQ(o.Count('e'), 2);
    EXPECT_GT(o.Count('q'), 8);
    EXPECT_EQ(o.Count('c'), 0);
    // The stored callbacks stay.
    EXPECT_EQ(font->BeginPathProc(), &Begin);
}

TEST(TZkFont, CubicOutlineIsClosedWithALine)
{
    TZkCountedPtr<TZkFont> cantarell = ListFace("Cantarell Regular");
    ASSERT_TRUE(cantarell.Get());
    EXPECT_EQ(cantarell->GetFontType(), kZkFontTypeCubic);
    TZkCountedPtr<TZkFont> font;
    TZkFont::Create(*cantarell, font.Slot());
    font->SetSize(1000.0f);
    for (unsigned short character : {u'I', u'O', u'B', u'e'})
    {
        Outline outline;
        TZkCharacterMetrics metrics{};
        ASSERT_EQ(font->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, character, metrics, &outline),
                  kZkNoErr);
        EXPECT_EQ(outline.Count('q'), 0);
        // Every contour ends on its start point.
        for (const auto& contour : SplitContours(outline))
        {
            ASSERT_GE(contour.size(), 3u);
            EXPECT_TRUE(contour.front().cubic);
            EXPECT_EQ(contour.back().kind, 'e');
            const TOutlinePoint start = contour.front().points[0];
            const TOutlinePoint end = contour[contour.size() - 2].points.back();
            EXPECT_EQ(start.x, end.x) << char(character);
            EXPECT_EQ(start.y, end.y) << char(character);
        }
        int contours = outline.Contours();
        EXPECT_EQ(contours, character == u'I' ? 1 : character == u'B' ? 3 : 2) << char(character);
    }
    // 'I' is a rectangle: the service gives three lines and the close adds the fourth.
    Outline i;
    TZkCharacterMetrics metrics{};
    font->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, 'I', metrics, &i);
    EXPECT_EQ(i.Count('l'), 4);
    float top = -1e9f;
    for (const auto& call : i.calls)
        for (const TOutlinePoint& p : call.points)
            top = std::max(top, p.y);
    EXPECT_GT(top, 600.0f);
}

TEST(TZkFont, SpaceHasMetricsButNoContours)
{
    for (const char* name : {"DejaVu Sans", "Cantarell Regular"})
    {
        TZkCountedPtr<TZkFont> face = ListFace(name);
        ASSERT_TRUE(face.Get());
        Outline outline;
        TZkCharacterMetrics metrics{};
        ASSERT_EQ(face->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, ' ', metrics, &outline),
                  kZkNoErr);
        EXPECT_TRUE(outline.calls.empty());
        EXPECT_GT(metrics.advanceX, 10.0f) << name; // at 72 points
    }
}

TEST(TZkFont, OutlineFailures)
{
    TZkCountedPtr<TZkFont> sans = ListFace("DejaVu Sans");
    ASSERT_TRUE(sans.Get());
    TZkCountedPtr<TZkFont> classic;
    TZkFont::Create(*sans, classic.Slot());
    classic->SetFontImp(kZkFontImpClassic);
    Outline outline;
    TZkCharacterMetrics metrics{};
    EXPECT_EQ(classic->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, 'A', metrics, &outline),
              ZkResult(0x80010042u));
    EXPECT_TRUE(outline.calls.empty());

    TZkCountedPtr<TZkFont> missing;
    TZkFont::Create(*sans, missing.Slot());
    missing->SetFontNum(77);
    EXPECT_EQ(missing->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, 'A', metrics, &outline),
              ZkResult(0x80010041u));
    EXPECT_TRUE(outline.calls.empty());
}

TEST(TZkFont, SameFamilyNumberReusesTheCurveKind)
{
    // The bold face shares the family number; a second build for the
    // family takes the kind found by the first.
    TZkCountedPtr<TZkFont> plain = ListFace("DejaVu Sans");
    TZkCountedPtr<TZkFont> bold = ListFace("DejaVu Sans Bold");
    ASSERT_TRUE(plain.Get() && bold.Get());
    EXPECT_EQ(plain->GetFontNum(), bold->GetFontNum());
    Outline a, b;
    TZkCharacterMetrics metrics{};
    ASSERT_EQ(plain->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, 'l', metrics, &a), kZkNoErr);
    ASSERT_EQ(bold->BuildOutline(Begin, LineTo, CurveTo, BezierTo, EndPath, 'l', metrics, &b), kZkNoErr);
    ASSERT_FALSE(b.calls.empty());
    EXPECT_FALSE(b.calls[0].cubic);
    // The bold stem is wider.
    auto width = [](const Outline& o)
    {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& call : o.calls)
            for (const TOutlinePoint& p : call.points)
            {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
        return hi - lo;
    };
    EXPECT_GT(width(b), width(a));
}
