#include "Platform/Files/FileOperations.h"
#include "Platform/Files/FileManager.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
} // namespace

TEST(FileOperations, RemoveItemTakesFilesLinksAndEmptyFolders)
{
    TestFolder folder;
    folder.MakeFolder("target");
    folder.Write("target/keep", "k");
    ASSERT_EQ(symlink("target", (folder / "link").c_str()), 0);
    folder.MakeFolder("empty");
    folder.MakeFolder("full");
    folder.Write("full/x", "");

    EXPECT_EQ(Platform::RemoveItem(folder / "link/"), noErr); // the link, not what it leads to
    EXPECT_FALSE(Exists(folder / "link"));
    EXPECT_TRUE(Exists(folder / "target/keep"));
    EXPECT_EQ(Platform::RemoveItem(folder / "empty/"), noErr);
    EXPECT_EQ(Platform::RemoveItem(folder / "full"), fBsyErr);
    EXPECT_EQ(Platform::RemoveItem(folder / "missing"), fnfErr);
    EXPECT_EQ(Platform::RemoveItem(folder / "full/x"), noErr);
}

TEST(FileOperations, RecursiveRemovalNeverFollowsLinks)
{
    TestFolder folder;
    folder.MakeFolder("outside");
    folder.Write("outside/precious", "p");
    folder.MakeFolder("tree/a/b/c");
    folder.Write("tree/a/file", "1");
    folder.Write("tree/a/b/c/deep", "2");
    ASSERT_EQ(symlink((folder / "outside").c_str(), (folder / "tree/a/b/escape").c_str()), 0);
    ASSERT_EQ(chmod((folder / "tree/a/b/c").c_str(), 0500), 0); // read-only folders go too

    EXPECT_EQ(Platform::RemoveItemRecursively(folder / "tree/"), noErr);
    EXPECT_FALSE(Exists(folder / "tree"));
    EXPECT_EQ(ReadWhole(folder / "outside/precious"), "p");
    EXPECT_EQ(Platform::RemoveItemRecursively(folder / "tree"), fnfErr);
    EXPECT_EQ(Platform::RemoveItemRecursively("/"), paramErr);
    folder.Write("single", "");
    EXPECT_EQ(Platform::RemoveItemRecursively(folder / "single"), noErr);
    EXPECT_FALSE(Exists(folder / "single"));
}

TEST(FileOperations, TrashedItemsGoToTheXdgTrashWithTheirInfo)
{
    TestFolder folder;
    ScopedVariable data("XDG_DATA_HOME", (folder / "data").c_str());
    std::string file = folder.Write("my file.txt", "contents");
    std::string trashed;
    ASSERT_EQ(Platform::MoveItemToTrash(file, &trashed), noErr);
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(trashed, folder / "data/Trash/files/my file.txt");
    EXPECT_EQ(ReadWhole(trashed), "contents");
    std::string info = ReadWhole(folder / "data/Trash/info/my file.txt.trashinfo");
    std::string head = "[Trash Info]\nPath=" + Platform::PercentEncodePath(file) + "\nDeletionDate=";
    ASSERT_EQ(info.compare(0, head.size(), head), 0) << info;
    EXPECT_NE(info.find("my%20file.txt"), std::string::npos);
    std::string date = info.substr(head.size());
    ASSERT_EQ(date.size(), 20u) << date; // YYYY-MM-DDThh:mm:ss and the line's end
    for (size_t i = 0; i < 19; ++i)
        EXPECT_TRUE(i == 4 || i == 7     ? date[i] == '-'
                    : i == 10            ? date[i] == 'T'
                    : i == 13 || i == 16 ? date[i] == ':'
                                         : isdigit(date[i]))
            << date;
    EXPECT_EQ(date[19], '\n');

    // A second item of the same name does not replace the first.
    folder.Write("my file.txt", "second");
    ASSERT_EQ(Platform::MoveItemToTrash(file, &trashed), noErr);
    EXPECT_EQ(trashed, folder / "data/Trash/files/my file.txt.2");
    EXPECT_EQ(ReadWhole(folder / "data/Trash/files/my file.txt"), "contents");
    EXPECT_TRUE(Exists(folder / "data/Trash/info/my file.txt.2.trashinfo"));

    // Folders go whole.
    folder.MakeFolder("box/inner");
    ASSERT_EQ(Platform::MoveItemToTrash(folder / "box/", &trashed), noErr);
    EXPECT_TRUE(Exists(folder / "data/Trash/files/box/inner"));

    EXPECT_EQ(Platform::MoveItemToTrash(folder / "missing"), fnfErr);
    EXPECT_EQ(Platform::MoveItemToTrash(folder / "data"), paramErr); // holds the Trash itself
    EXPECT_TRUE(Exists(folder / "data/Trash/files"));
}

TEST(FileOperations, TrashPathsArePercentEncoded)
{
    struct Case
    {
        std::string path;
        std::string encoded;
    } cases[] = {
        {"/home/ann/a.txt", "/home/ann/a.txt"},
        {"/x/with space", "/x/with%20space"},
        {"/x/100%", "/x/100%25"},
        {"/x/caf\xC3\xA9", "/x/caf%C3%A9"},
        {"/x/a:b?c#d", "/x/a%3Ab%3Fc%23d"},
        {"rel/~_-.", "rel/~_-."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::PercentEncodePath(c.path), c.encoded);
}

TEST(FileOperations, TrashInfoRecordsTheLocalDeletionTime)
{
    ScopedVariable zone("TZ", "UTC0");
    tzset();
    EXPECT_EQ(Platform::TrashInfoContents("/a b", 86400 + 3661),
              "[Trash Info]\nPath=/a%20b\nDeletionDate=1970-01-02T01:01:01\n");
}

TEST(FileOperations, SameFileIsKnownByDeviceAndInode)
{
    TestFolder folder;
    std::string file = folder.Write("dir/f", "data");
    folder.Write("dir/other", "data");
    ASSERT_EQ(symlink("f", (folder / "dir/link").c_str()), 0);
    ASSERT_EQ(link(file.c_str(), (folder / "dir/hard").c_str()), 0);
    struct Case
    {
        std::string other;
        bool same;
    };
    const Case cases[] = {
        {folder / "dir/f", true},      {folder / "dir/./f", true},      {folder / "dir//f", true},
        {folder / "dir/link", true},   {folder / "dir/hard", true},     {folder / "dir/../dir/f", true},
        {folder / "dir/other", false}, {folder / "dir/missing", false}, {folder / "dir", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::IsSameFile(file, c.other), c.same) << c.other;
    EXPECT_FALSE(Platform::IsSameFile(folder / "dir/missing", folder / "dir/missing"));
}

TEST(FileOperations, AMoveRenamesAndAMoveOntoItselfChangesNothing)
{
    TestFolder folder;
    std::string from = folder.Write("from", "moved");
    folder.Write("old", "replaced");
    ASSERT_EQ(Platform::MoveFileReplacing(from, folder / "old"), noErr);
    EXPECT_FALSE(Exists(from));
    EXPECT_EQ(ReadWhole(folder / "old"), "moved");

    // Through a link the file it names is replaced, the link stays.
    folder.Write("target", "old target");
    ASSERT_EQ(symlink("target", (folder / "link").c_str()), 0);
    std::string next = folder.Write("next", "new target");
    ASSERT_EQ(Platform::MoveFileReplacing(next, folder / "link"), noErr);
    EXPECT_EQ(ReadWhole(folder / "target"), "new target");
    struct stat info;
    ASSERT_EQ(lstat((folder / "link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    for (const std::string& itself :
         {folder / "target", folder / "./target", folder / "/target", folder / "link"})
    {
        EXPECT_EQ(Platform::MoveFileReplacing(folder / "target", itself), noErr) << itself;
        EXPECT_EQ(ReadWhole(folder / "target"), "new target") << itself;
    }
    EXPECT_EQ(Platform::MoveFileReplacing(folder / "link", folder / "elsewhere"), notAFileErr);
    EXPECT_EQ(Platform::MoveFileReplacing(folder / "missing", folder / "elsewhere"), notAFileErr);
    folder.MakeFolder("sub");
    EXPECT_EQ(Platform::MoveFileReplacing(folder / "target", folder / "sub"), notAFileErr);
    EXPECT_EQ(ReadWhole(folder / "target"), "new target");
}

TEST(FileOperations, ALinkIsCopiedAsALink)
{
    TestFolder folder;
    folder.Write("real/inside", "x");
    ASSERT_EQ(symlink("real", (folder / "to-folder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder / "dangling").c_str()), 0);
    folder.Write("plain", "p");
    ASSERT_EQ(symlink("plain", (folder / "to-file").c_str()), 0);
    EXPECT_TRUE(Platform::IsLinkToOtherThanFile(folder / "to-folder"));
    EXPECT_TRUE(Platform::IsLinkToOtherThanFile(folder / "dangling"));
    EXPECT_FALSE(Platform::IsLinkToOtherThanFile(folder / "to-file"));
    EXPECT_FALSE(Platform::IsLinkToOtherThanFile(folder / "real"));
    EXPECT_FALSE(Platform::IsLinkToOtherThanFile(folder / "plain"));
    EXPECT_TRUE(Platform::IsPlainFile(folder / "plain"));
    EXPECT_FALSE(Platform::IsPlainFile(folder / "to-file"));

    auto linkText = [](const std::string& path)
    {
        char text[256];
        ssize_t length = readlink(path.c_str(), text, sizeof text);
        return length < 0 ? std::string() : std::string(text, size_t(length));
    };
    ASSERT_EQ(Platform::CopySymbolicLink(folder / "to-folder", folder / "copy"), noErr);
    EXPECT_EQ(linkText(folder / "copy"), "real");
    // An existing link or file is replaced; a folder is not.
    ASSERT_EQ(Platform::CopySymbolicLink(folder / "dangling", folder / "copy/"), noErr);
    EXPECT_EQ(linkText(folder / "copy"), "nowhere");
    folder.Write("file", "f");
    ASSERT_EQ(Platform::CopySymbolicLink(folder / "to-folder", folder / "file"), noErr);
    EXPECT_EQ(linkText(folder / "file"), "real");
    EXPECT_NE(Platform::CopySymbolicLink(folder / "to-folder", folder / "real"), noErr);
    EXPECT_EQ(ReadWhole(folder / "real/inside"), "x");
    EXPECT_EQ(Platform::CopySymbolicLink(folder / "plain", folder / "x"), paramErr);
    EXPECT_EQ(Platform::CopySymbolicLink(folder / "missing", folder / "x"), fnfErr);
    // No temporary links are left beside the copies.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        count += entry.path().filename().string().rfind(".tavrin-", 0) == 0;
    EXPECT_EQ(count, 0);
}
