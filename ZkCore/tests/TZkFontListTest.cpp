#include "ZkCore/TZkFontList.h"
#include "ZkCore/tests/OwnFontList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct FaceSpec
{
    const char* name;
    const char* display;
    const char* style;
    ZkFontType type;
    unsigned styleWord;
    short number = 0;
};

TZkCountedPtr<TZkFont> MakeFace(const FaceSpec& spec)
{
    TZkCountedPtr<TZkFont> font;
    TZkFont::Create(font.Slot());
    font->SetName(spec.name);
    font->SetDisplayName(spec.display);
    font->SetStyleName(spec.style);
    font->SetFontType(spec.type);
    font->SetFontStyle(spec.styleWord);
    font->SetFontNum(spec.number);
    return font;
}

// A list of its own, filled by insertion.
class FontListTest : public OwnFontList
{
protected:
    bool Insert(const FaceSpec& spec) { return list->InsertFontOrdered(MakeFace(spec).Get()); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (unsigned i = 0; i < list->CountFonts(); ++i)
        {
            TZkStringUTF8 name;
            list->At(int(i))->GetName(name);
            names.push_back(std::string(name));
        }
        return names;
    }
};
} // namespace

TEST_F(FontListTest, SortsByFamilyName)
{
    EXPECT_TRUE(Insert({"Zeta", "Zeta", "Regular", 0, 0}));
    EXPECT_TRUE(Insert({"Alpha", "Alpha", "Regular", 0, 0}));
    EXPECT_TRUE(Insert({"Mid Bold", "Mid", "Bold", 0, 1}));
    EXPECT_TRUE(Insert({"Mid", "Mid", "Regular", 0, 0}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Mid Bold", "Mid", "Zeta"}));
}

TEST_F(FontListTest, EqualFacesMerge)
{
    // A cubic face replaces a quadratic one in place.
    EXPECT_TRUE(Insert({"Quad", "Fam", "Regular", kZkFontTypeQuadratic, 0, 10}));
    EXPECT_TRUE(Insert({"Next", "Gam", "Regular", kZkFontTypeQuadratic, 0}));
    EXPECT_FALSE(Insert({"Cubic", "Fam", "Regular", kZkFontTypeCubic, 0, 20}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cubic", "Next"}));
    EXPECT_EQ(list->At(0)->GetFontNum(), 20);
    EXPECT_EQ(list->At(0)->GetFontType(), kZkFontTypeCubic);
    // A quadratic face after a cubic one is dropped.
    EXPECT_FALSE(Insert({"Late", "Fam", "Regular", kZkFontTypeQuadratic, 0}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cubic", "Next"}));
    // A real style name replaces a made-up one, whatever the kinds.
    EXPECT_TRUE(Insert({"Made", "Ham", "Bold", kZkFontTypeCubic, 1 | 0x20000000}));
    EXPECT_FALSE(Insert({"Real", "Ham", "Bold", kZkFontTypeQuadratic, 1}));
    EXPECT_EQ(Names().back(), "Real");
    EXPECT_EQ(list->At(2)->GetFontStyle(), 1u);
    // ... and never the other way round.
    EXPECT_FALSE(Insert({"Made again", "Ham", "Bold", kZkFontTypeCubic, 1 | 0x20000000}));
    EXPECT_EQ(Names().back(), "Real");
    // A face of undetermined kind is always a separate element after the equal ones.
    EXPECT_TRUE(Insert({"Unknown", "Fam", "Regular", kZkFontTypeAny, 0}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cubic", "Unknown", "Next", "Real"}));
    // Different style names don't merge.
    EXPECT_TRUE(Insert({"Fam Italic", "Fam", "Italic", kZkFontTypeCubic, 2}));
    EXPECT_EQ(list->CountFonts(), 5u);
}

TEST_F(FontListTest, NameSearch)
{
    Insert({"Alpha", "Alpha", "Regular", 0, 0, 300});
    Insert({"Alpha Bold", "Alpha", "Bold", 0, 1, 300});
    Insert({"Beta", "Beta", "Regular", 1, 0x20000000, 301});
    Insert({"Gamma", "Gamma", "Regular", 1, 0, 302});
    list->SetDefaultFont(list->At(0));

    TZkFont* found = nullptr;
    const struct
    {
        const char* name;
        int result;
    } cases[] = {
        {"Alpha", 1}, {"_Alpha", 1}, {"aLPHA", 1},       {"__Alpha", -1},
        {"Gamma", 4}, {"Beta", -1},  {"Alpha Bold", -1}, {"", -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(list->FindFont(TZkStringUTF8(c.name), kZkFontTypeAny, 0, 0, found, 0), c.result) << c.name;
        // A miss gives the default font.
        if (c.result < 0)
        {
            EXPECT_EQ(found, list->At(0)) << c.name;
        }
    }
    // Any style finds the bold face; a kind must match when one is given.
    EXPECT_EQ(list->FindFont("Alpha Bold", kZkFontTypeAny, 0x80000000u, 0, found, 0), 2);
    EXPECT_EQ(list->FindFont("Alpha Bold", kZkFontTypeAny, 1, 0, found, 0), 2);
    EXPECT_EQ(list->FindFont("Gamma", kZkFontTypeQuadratic, 0, 0, found, 0), -1);
    EXPECT_EQ(list->FindFont("Gamma", kZkFontTypeCubic, 0, 0, found, 0), 4);
    list->At(3)->SetMatchKey(7);
    EXPECT_EQ(list->FindFont("Gamma", kZkFontTypeAny, 0, 8, found, 0), -1);
    EXPECT_EQ(list->FindFont("Gamma", kZkFontTypeAny, 0, 7, found, 0), 4);

    // The interface forms hand out references and clear what they are given.
    IZkFont* face = nullptr;
    EXPECT_EQ(list->FindFont(TZkStringUTF8("gamma"), &face), 4);
    ASSERT_EQ(face, static_cast<IZkFont*>(list->At(3)));
    EXPECT_EQ(list->FindFontByNum(301, &face), 2);
    EXPECT_EQ(face, static_cast<IZkFont*>(list->At(2)));
    EXPECT_EQ(list->FindFontByNum(999, &face), 0);
    EXPECT_EQ(face, static_cast<IZkFont*>(list->At(0)));
    EXPECT_EQ(list->GetFont(4, &face), -1);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(list->GetFont(1, &face), 0);
    EXPECT_EQ(face, static_cast<IZkFont*>(list->At(1)));
    face->Release();

    // The preferred default font.
    EXPECT_EQ(list->SetPreferedDefaultFont("Nothing"), -1);
    EXPECT_EQ(list->DefaultFont(), list->At(0));
    EXPECT_EQ(list->SetPreferedDefaultFont("gamma"), 4);
    EXPECT_EQ(list->DefaultFont(), list->At(3));
}

TEST(TFontList, BuiltOnceFromTheInstalledFaces)
{
    TFontList* list = TFontList::GetFontList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TFontList::GetFontList(), list);
    EXPECT_TRUE(TFontList::sTrueTypeInstalled);
    ASSERT_EQ(list->GetFontCount(), 8u);

    // Sorted by family name, byte-wise.
    std::vector<std::string> families;
    for (unsigned i = 0; i < list->CountFonts(); ++i)
    {
        TZkStringUTF8 family;
        list->At(int(i))->GetDisplayName(family);
        families.push_back(std::string(family));
    }
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_EQ(families.front(), "Cantarell");
    EXPECT_EQ(families.back(), "DejaVu Serif");

    // The regular face is found by its name; the bold one is not.
    IZkFont* font = nullptr;
    int position = list->FindFont(TZkStringUTF8("DejaVu Sans"), &font);
    ASSERT_GT(position, 0);
    TZkFont* sans = list->At(position - 1);
    EXPECT_EQ(font, static_cast<IZkFont*>(sans));
    EXPECT_EQ(sans->GetFontStyle(), 0u);
    EXPECT_EQ(sans->GetFontImp(), kZkFontImpTextLayout);
    EXPECT_EQ(sans->GetFontType(), kZkFontTypeQuadratic);
    TZkStringUTF8 text;
    sans->GetStyleName(text);
    EXPECT_EQ(text, TZkStringUTF8("Book"));
    sans->GetPostscriptName(text);
    EXPECT_EQ(text, TZkStringUTF8("DejaVuSans"));
    EXPECT_EQ(list->FindFont(TZkStringUTF8("DejaVu Sans Bold"), &font), -1);
    // The system font is DejaVu Sans, and so is the default font.
    EXPECT_EQ(TZkFont::GetSystemFontName(), TZkStringUTF8("DejaVu Sans"));
    EXPECT_EQ(list->DefaultFont(), sans);
    EXPECT_EQ(list->GetSystemFont(&font), position);
    EXPECT_EQ(list->GetDefaultFont(&font), 0);
    EXPECT_EQ(font, static_cast<IZkFont*>(sans));

    // Bold faces carry the bold bit and share the family number.
    TZkFont* bold = nullptr;
    ASSERT_GT(list->FindFont("DejaVu Sans Bold", kZkFontTypeAny, 1, 0, bold, 0), 0);
    EXPECT_EQ(bold->GetFontStyle(), 1u);
    EXPECT_EQ(bold->GetFontNum(), sans->GetFontNum());
    // Cantarell's regular face has a full name of its own, so the plain name
    // does not find it; its outlines are cubic.
    TZkFont* cantarell = nullptr;
    ASSERT_GT(list->FindFont("Cantarell Regular", kZkFontTypeAny, 0, 0, cantarell, 0), 0);
    EXPECT_EQ(cantarell->GetFontType(), kZkFontTypeCubic);
    EXPECT_EQ(list->FindFont("Cantarell", kZkFontTypeAny, 0, 0, cantarell, 0), -1);
    EXPECT_EQ(list->FindFontByNum(sans->GetFontNum(), &font), position - 1);
    font->Release();

    // A font handed out outlives the list.
    IZkFont* kept = nullptr;
    list->GetFont(0, &kept);
    TFontList::ShutDown();
    EXPECT_EQ(TFontList::sFontList, nullptr);
    kept->GetName(text);
    EXPECT_EQ(text, TZkStringUTF8("Cantarell Regular"));
    kept->Release();
    ASSERT_NE(TFontList::GetFontList(), nullptr);
    EXPECT_EQ(TFontList::GetFontList()->CountFonts(), 8u);
}
