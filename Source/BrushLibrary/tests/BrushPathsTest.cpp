// Brush folders: the paths the builders make, the names they refuse, the
// lookup that prefers the user's files and the folder tests.
#include "Source/BrushLibrary/BrushPaths.h"
#include "Source/BrushLibrary/CurrentBrush.h"

#include "DataBinding/tests/TestServices.h"
#include "Source/Workspace/ContentsManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Halvane::Tavrin::ContentsManager;

class BrushPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestServices<TestServices>();
        char pattern[] = "/tmp/brushpathsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ContentsManager::SetContentRoot(0, TZkStringUTF8((root + "/app").c_str()));
        ContentsManager::SetContentRoot(3, TZkStringUTF8((root + "/user").c_str()));
        brushes = ContentsManager::GetDefaultFileName(ContentsManager::kBrushesFolder, 0).GetUTF8();
        if (brushes.empty())
            brushes = "Brushes";
        brush_library_name = "Lib";
    }
    void TearDown() override
    {
        ContentsManager::SetContentRoot(0, TZkStringUTF8());
        ContentsManager::SetContentRoot(3, TZkStringUTF8());
        brush_library_name.Empty();
        fs::remove_all(root);
    }
    void Touch(const std::string& relative)
    {
        const fs::path p = fs::path(root) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    std::string App(const std::string& rest) { return root + "/app/" + brushes + "/" + rest; }
    std::string User(const std::string& rest) { return root + "/user/" + brushes + "/" + rest; }

    std::string root, brushes;
};

TEST_F(BrushPaths, TheBuildersFollowTheLayout)
{
    TZkStringUTF8 out;
    ASSERT_TRUE(compute_brushes_path(out, kApplicationContent));
    EXPECT_EQ(std::string(out.GetUTF8()), App(""));
    ASSERT_TRUE(compute_library_category_path("Oils", "Flat", out, kUserContent));
    EXPECT_EQ(std::string(out.GetUTF8()), User("Oils/Flat/"));
    ASSERT_TRUE(compute_base_variant_path("Flat", "Wide", out, kApplicationContent));
    EXPECT_EQ(std::string(out.GetUTF8()), App("Lib/Flat/Wide.xml"));
    ASSERT_TRUE(compute_cached_variant_path("Flat", "Wide", out));
    EXPECT_EQ(std::string(out.GetUTF8()), User("Lib/Flat/c_Wide.xml"));
    ASSERT_TRUE(compute_library_variant_stroke_path("Oils", "Flat", "Wide", out, kUserContent));
    EXPECT_EQ(std::string(out.GetUTF8()), User("Oils/Flat/Wide.stk"));
    ASSERT_TRUE(compute_base_header_path("Flat", "Wide", out));
    EXPECT_EQ(std::string(out.GetUTF8()), User("Lib/Flat/Wide.header"));
    ASSERT_TRUE(compute_pre_built_brush_file_path(out));
    EXPECT_EQ(std::string(out.GetUTF8()), User("Pre-Built Brush File"));
}

TEST_F(BrushPaths, NamesThatWouldLeaveTheirFolderAreRefused)
{
    const char* bad[] = {"..", ".", "a/b", "/etc", "../x", ""};
    for (const char* name : bad)
    {
        SCOPED_TRACE(name);
        TZkStringUTF8 out("previous");
        EXPECT_FALSE(compute_library_path(name, out, kUserContent));
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_FALSE(compute_library_category_path("Lib", name, out, kUserContent));
        EXPECT_FALSE(compute_base_variant_path("Flat", name, out, kUserContent));
        EXPECT_FALSE(compute_library_variant_nib_path(name, "Flat", "Wide", out, kApplicationContent));
        EXPECT_FALSE(compute_cached_metadata_path(name, "Wide", out));
    }
    TZkStringUTF8 withNul;
    withNul += (unsigned short)'a';
    withNul += (unsigned short)0;
    withNul += (unsigned short)'b';
    EXPECT_FALSE(is_safe_brush_path_part(withNul));
    brush_library_name = "..";
    TZkStringUTF8 out;
    EXPECT_FALSE(compute_base_variant_path("Flat", "Wide", out, kUserContent))
        << "the open library is checked too";
    // Dots inside a name are fine.
    EXPECT_TRUE(is_safe_brush_path_part("v1.2 ..wide"));
    const unsigned char category[] = "\002..", variant[] = "\004Wide";
    EXPECT_FALSE(test_variant_exists("Lib", category, variant));
}

TEST_F(BrushPaths, LibraryFileNamesBecomeFolderNames)
{
    struct Case
    {
        std::string in, out;
    };
    const std::string stem60(60, 's'), stem63(63, 't'), stem64(64, 'u');
    const Case cases[] = {
        {"Sample.lib", "Sample Brushes"},
        {"Sample", "Sample"},
        {"a.b/Sample", "a.b/Sample"},
        {stem60 + ".lib", (stem60 + " Brushes").substr(0, 63)},
        {stem63, stem63},
        {stem64, stem64.substr(0, 63)},
    };
    for (const Case& c : cases)
    {
        TZkStringUTF8 out;
        convert_library_file_name_to_directory_name(TZkStringUTF8(c.in.c_str()), out);
        EXPECT_EQ(std::string(out.GetUTF8()), c.out) << c.in;
    }
}

TEST_F(BrushPaths, TheUsersFilesComeFirst)
{
    TZkStringUTF8 out;
    EXPECT_FALSE(compute_existing_brush_file_path("Flat", "Wide", ".header", out));
    EXPECT_EQ(std::string(out.GetUTF8()), App("Lib/Flat/Wide.header")) << "the last candidate";
    Touch("app/" + brushes + "/Lib/Flat/Wide.header");
    EXPECT_TRUE(compute_existing_brush_file_path("Flat", "Wide", ".header", out));
    EXPECT_EQ(std::string(out.GetUTF8()), App("Lib/Flat/Wide.header"));
    Touch("user/" + brushes + "/Lib/Flat/Wide.header");
    Touch("user/" + brushes + "/Lib/Flat/c_Wide.header");
    EXPECT_TRUE(compute_existing_brush_file_path("Flat", "Wide", ".header", out));
    EXPECT_EQ(std::string(out.GetUTF8()), User("Lib/Flat/c_Wide.header"));
    Touch("user/" + brushes + "/Lib/Flat.jpg");
    EXPECT_TRUE(compute_existing_brush_file_path("Flat", "", ".jpg", out));
    EXPECT_EQ(std::string(out.GetUTF8()), User("Lib/Flat.jpg")) << "the category's icon beside its folder";
    EXPECT_FALSE(compute_existing_brush_file_path("Flat", "..", "/x", out));

    const unsigned char category[] = "\004Flat", variant[] = "\004Wide";
    EXPECT_FALSE(test_variant_exists("Lib", category, variant));
    Touch("app/" + brushes + "/Lib/Flat/Wide.xml");
    EXPECT_TRUE(test_variant_exists("Lib", category, variant));
}

TEST_F(BrushPaths, FolderTests)
{
    struct Case
    {
        const char* file;
        bool variant;
    };
    const Case cases[] = {
        {"Wide.xml", true},  {"C_Wide.xml", true},        {"categorydata.xml", true}, {"c_Wide.xml", false},
        {"Wide.XML", false}, {"CategoryData.xml", false}, {"Wide.txt", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string folder = root + "/t/" + c.file + ".d/";
        Touch("t/" + std::string(c.file) + ".d/" + c.file);
        EXPECT_EQ(HasVariant(folder.c_str()), c.variant);
    }
    fs::create_directories(root + "/f/folder.xml");
    EXPECT_FALSE(HasVariant((root + "/f/").c_str())) << "a folder named like a variant";

    Touch("lib/.svn/Wide.xml");
    Touch("lib/Empty/Note.txt");
    TZkStringUTF8 first("unchanged");
    EXPECT_FALSE(HasCategories((root + "/lib/").c_str(), first));
    EXPECT_EQ(std::string(first.GetUTF8()), "unchanged");
    Touch("lib/Flat/Wide.xml");
    EXPECT_TRUE(HasCategories((root + "/lib/").c_str(), first));
    EXPECT_EQ(std::string(first.GetUTF8()), root + "/lib/Flat/");

    EXPECT_TRUE(CreateUserCategoryFolders((root + "/lib/").c_str(), (root + "/mirror/").c_str()));
    EXPECT_TRUE(fs::is_directory(root + "/mirror/.svn")) << "mirrored too";
    EXPECT_TRUE(fs::is_directory(root + "/mirror/Flat"));

    fs::create_directories(User("Lib/Mine"));
    fs::create_directories(App("Lib/Shipped"));
    fs::create_directories(User("Lib/Shipped"));
    EXPECT_TRUE(FilterUserCategoriesOnly(L"Mine"));
    EXPECT_FALSE(FilterUserCategoriesOnly(L"Shipped"));
    EXPECT_FALSE(FilterUserCategoriesOnly(L".."));
}
} // namespace

namespace
{
TEST_F(BrushPaths, UserIconPaths)
{
    EXPECT_EQ(std::string(GetCategoryUserIconPath("Flat").GetUTF8()), User("Lib/Flat.jpg"));
    current_brush_category.Empty();
    EXPECT_EQ(std::string(GetVariantUserIconPath("Wide").GetUTF8()), User("Lib//Wide.nib"))
        << "no selected category: an empty part";
    current_brush_category = "Flat";
    EXPECT_EQ(std::string(GetVariantUserIconPath("Wide").GetUTF8()), User("Lib/Flat/Wide.nib"));
    for (const char* bad : {"..", "a/b", ""})
    {
        EXPECT_TRUE(GetCategoryUserIconPath(bad).IsEmpty()) << bad;
        EXPECT_TRUE(GetVariantUserIconPath(bad).IsEmpty()) << bad;
    }
    current_brush_category = "..";
    EXPECT_TRUE(GetVariantUserIconPath("Wide").IsEmpty());
    current_brush_category.Empty();
}
} // namespace
