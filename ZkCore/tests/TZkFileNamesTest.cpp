// The name operations of the file class: path text only, no disk.
#include "FileTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const char* const kMissing = "/nonexistent-7f3a";
} // namespace

TEST(TZkFileNames, LastComponentsAndFolders)
{
    struct Case
    {
        std::string path;
        bool folder;
        const char* fileName;
        const char* pathName;
        const char* baseName;
        const char* extension;
    } cases[] = {
        {"/a/b/", true, "b", "/a/b/", "b", ""},
        {"/a/b", true, "b", "/a/b/", "b", ""},
        {"/a/b/c.txt", false, "c.txt", "/a/b/", "c", "txt"},
        {"c.txt", false, "c.txt", "", "c", "txt"},
        {"c", false, "c", "", "c", ""},
        {"/a.b/c", false, "c", "/a.b/", "c", ""},
        {"/a/b.tar.gz", false, "b.tar.gz", "/a/", "b.tar", "gz"},
        {"/a/.hidden", false, ".hidden", "/a/", "", "hidden"},
        {"/a/12:30 sketch.png", false, "12:30 sketch.png", "/a/", "12:30 sketch", "png"},
        {"/a/back\\slash", false, "back\\slash", "/a/", "back\\slash", ""},
        {"/", true, "", "/", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FileObject file;
        std::string path = c.path == "/" ? c.path : kMissing + c.path;
        if (c.path.empty() || c.path[0] != '/')
            path = c.path;
        file->SetWithPathName(TZkStringUTF8(path), c.folder);
        TZkStringUTF8 out;
        file->GetFileName(out);
        EXPECT_EQ(Text(out), c.fileName);
        file->GetBaseName(out);
        EXPECT_EQ(Text(out), c.baseName);
        file->GetExtension(out);
        EXPECT_EQ(Text(out), c.extension);
        file->GetPathName(out);
        std::string expectedPath = c.pathName;
        if (!expectedPath.empty() && c.path != "/")
            expectedPath = kMissing + expectedPath;
        EXPECT_EQ(Text(out), expectedPath);
    }
}

TEST(TZkFileNames, CleaningTurnsOtherSeparatorsIntoSlashes)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a:b\\c", "a/b/c"},
        {"Disk:Folder:File", "Disk/Folder/File"},
        {"C:\\dir\\file", "C//dir/file"},
        // A POSIX path keeps its names whole: ':' and '\' are ordinary there.
        {"/home/ann/12:30.png", "/home/ann/12:30.png"},
        {"/home/ann/a\\b", "/home/ann/a\\b"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        TZkStringUTF8 text(c.in);
        TZkFile::CleanPathName(text);
        EXPECT_EQ(Text(text), c.out) << c.in;
    }
    TZkStringUTF8 path("/a/b/c.txt");
    TZkFile::JustPathFromPathName(path);
    EXPECT_EQ(Text(path), "/a/b/");
    path = "nofolder";
    TZkFile::JustPathFromPathName(path);
    EXPECT_EQ(Text(path), "");
    EXPECT_EQ(Text(TZkFile::GetSeparator()), "/");
}

TEST(TZkFileNames, SetExtensionReplacesOrAppends)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* result;
    } cases[] = {
        {"/x/name.txt", "jpg", "/x/name.jpg"},
        {"/x/name", "jpg", "/x/name.jpg"},
        {"/a.b/c", "rif", "/a.b/c.rif"},
        {"name.txt", "rif", "name.rif"},
        {"/x/a.tar.gz", "zip", "/x/a.tar.zip"},
        {"/x/a-name-that-is-much-longer-than-thirty-one-characters", "rif",
         "/x/a-name-that-is-much-longer-than-thirty-one-characters.rif"},
    };
    for (const Case& c : cases)
    {
        FileObject file;
        file->SetWithPathName(TZkStringUTF8(c.path), false);
        EXPECT_EQ(file->SetExtension(TZkStringUTF8(c.extension)), kZkNoErr);
        TZkStringUTF8 out;
        file->GetFileFullPathName(out);
        EXPECT_EQ(Text(out), c.result) << c.path;
    }
}

TEST(TZkFileNames, RelativeNamesIgnoreCaseOfTheBase)
{
    FileObject file;
    file->SetWithPathName(TZkStringUTF8("/a/b/c.txt"), false);
    TZkStringUTF8 relative;
    file->GetRelativeFileName(relative, TZkStringUTF8("/A/B/"));
    EXPECT_EQ(Text(relative), "/c.txt");
    file->GetRelativeFileName(relative, TZkStringUTF8("/other/"));
    EXPECT_EQ(Text(relative), "/a/b/c.txt");
    file->GetRelativeFileName(relative, TZkStringUTF8(""));
    EXPECT_EQ(Text(relative), "/a/b/c.txt");

    TZkStringUTF8 name("/c.txt");
    file->SetWithRelativeFileName(name, TZkStringUTF8("/a/b/"), false);
    TZkStringUTF8 out;
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "/a/b/c.txt");
    name = "sub:d.txt"; // no '/': cleaned in the caller's string too
    file->SetWithRelativeFileName(name, TZkStringUTF8("/a/b/"), false);
    EXPECT_EQ(Text(name), "sub/d.txt");
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "sub/d.txt");
    name = "/folder";
    file->SetWithRelativeFileName(name, TZkStringUTF8("/a/b/"), true);
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "/a/b/folder/");
}

TEST(TZkFileNames, PathSettersFollowTheirRules)
{
    FileObject file;
    file->SetWithFullPathName(TZkStringUTF8("/a/b/x.rif"), false);
    file->SetWithFullPathName(TZkStringUTF8("c.txt"), false);
    TZkStringUTF8 out;
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "/a/b/c.txt");
    file->SetWithPathName(TZkStringUTF8("c.txt"), false);
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "c.txt");
    file->SetWithPathName(TZkStringUTF8("/a/b"), true);
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "/a/b/");
    EXPECT_TRUE(file->IsDirectory());

    FileObject other;
    other->SetPermissions(IZkFile::kPermissionRead);
    other->SetWithPathName(TZkStringUTF8("/q/r/"), true);
    file->SetWithFile(*other);
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "/q/r/");
    IZkFile::EFilePermission permission;
    file->GetPermissions(permission);
    EXPECT_EQ(permission, IZkFile::kPermissionRead);
}

TEST(TZkFileNames, BaseNamesKeepOrDropTheExtension)
{
    FileObject file;
    file->SetWithPathName(TZkStringUTF8("/a/old.txt"), false);
    file->SetBaseName(TZkStringUTF8("new")); // the platform's version keeps the extension
    TZkStringUTF8 out;
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "/a/new.txt");
    file->TZkFile::SetBaseName(TZkStringUTF8("plain"));
    file->GetFileFullPathName(out);
    EXPECT_EQ(Text(out), "/a/plain");
}

TEST(TZkFileNames, SamenessIsExactText)
{
    FileObject a;
    FileObject b;
    a->SetWithPathName(TZkStringUTF8("/x/File"), false);
    b->SetWithPathName(TZkStringUTF8("/x/File"), false);
    EXPECT_TRUE(a->IsSameAs(*b));
    b->SetWithPathName(TZkStringUTF8("/x/file"), false);
    EXPECT_FALSE(a->IsSameAs(*b));
    // Composed and decomposed forms name different files on Linux.
    a->SetWithPathName(TZkStringUTF8("/x/caf\xC3\xA9"), false);
    b->SetWithPathName(TZkStringUTF8("/x/cafe\xCC\x81"), false);
    EXPECT_FALSE(a->IsSameAs(*b));
}

TEST(TZkFileNames, NewObjectsHoldTheDefaultCodes)
{
    FileObject file;
    APIFileInfo info;
    file->CurrentFileInfo(info);
    EXPECT_EQ(info.creator, FOUR_CHAR_CODE("ZkRE"));
    EXPECT_EQ(info.type, FOUR_CHAR_CODE("TEXT"));
    EXPECT_EQ(info.isFolder, 0);
    IZkFile::EFilePermission permission;
    file->GetPermissions(permission);
    EXPECT_EQ(permission, IZkFile::kPermissionReadWrite);

    TZkFile* made = nullptr;
    TZkFile::Create(&made, FOUR_CHAR_CODE("abcd"), FOUR_CHAR_CODE("wxyz"));
    ASSERT_NE(made, nullptr);
    made->CurrentFileInfo(info);
    EXPECT_EQ(info.creator, FOUR_CHAR_CODE("abcd"));
    EXPECT_EQ(info.type, FOUR_CHAR_CODE("wxyz"));
    TZkFile* previous = made;
    previous->AddRef();
    TZkFile::Create(&made, 0, 0); // releases what the slot held
    EXPECT_NE(made, previous);
    EXPECT_EQ(previous->Release(), 0);
    EXPECT_EQ(made->Release(), 0);
    TZkFile::Create(nullptr, 0, 0);
}
