#include "FileTestSupport.h"

#include "ZkCore/TZkFileIterator.h"
#include "ZkCore/TZkFileType.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>

namespace
{
// Every entry's path and cached information.
std::map<std::string, APIFileInfo> Walk(TZkFileIterator& iterator)
{
    std::map<std::string, APIFileInfo> entries;
    FileObject file;
    for (iterator.First(file.Get()); iterator.More(); iterator.Next(file.Get()))
    {
        TZkStringUTF8 path;
        file->GetFileFullPathName(path);
        APIFileInfo info;
        file->CurrentFileInfo(info);
        entries[Text(path)] = info;
    }
    return entries;
}

std::unique_ptr<TZkFileIterator> IteratorOver(const std::string& folder, TZkFileType* filter = nullptr,
                                              bool resolveAliases = false)
{
    return std::unique_ptr<TZkFileIterator>(
        TZkFileIterator::Create(TZkStringUTF8(folder), filter, resolveAliases));
}
} // namespace

TEST(TZkFileIterator, AnEmptyFolderHasNoEntries)
{
    TestFolder folder;
    auto iterator = IteratorOver(folder.Path() + "/");
    EXPECT_TRUE(Walk(*iterator).empty());
    EXPECT_FALSE(iterator->More());
    EXPECT_EQ(iterator->GetWalkResult(), kZkNoErr);

    auto missing = IteratorOver(folder / "missing/");
    EXPECT_TRUE(Walk(*missing).empty());
    EXPECT_EQ(missing->GetWalkResult(), kZkErrNotFound);
}

TEST(TZkFileIterator, EntriesCarryTheirInformation)
{
    TestFolder folder;
    folder.Write("file.txt", "12345");
    folder.Write(".hidden", "");
    folder.MakeFolder("sub");
    auto iterator = IteratorOver(folder.Path());
    auto entries = Walk(*iterator);
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_TRUE(entries.count(folder / "sub/"));
    EXPECT_EQ(entries[folder / "sub/"].isFolder, 1);
    EXPECT_EQ(entries[folder / "file.txt"].dataSize, 5u);
    EXPECT_EQ(entries[folder / "file.txt"].isFolder, 0);
    EXPECT_EQ(entries[folder / ".hidden"].isInvisible, 1);
}

TEST(TZkFileIterator, OneLiveIteratorPerFolder)
{
    TestFolder folder;
    folder.Write("a", "");
    auto first = IteratorOver(folder.Path() + "/");
    auto second = IteratorOver(folder.Path() + "/./"); // another spelling of the same folder
    EXPECT_TRUE(Walk(*second).empty());
    EXPECT_EQ(second->GetWalkResult(), kZkErrInvalid);
    EXPECT_EQ(Walk(*first).size(), 1u);
    first.reset();
    auto third = IteratorOver(folder.Path());
    EXPECT_EQ(Walk(*third).size(), 1u);
    EXPECT_EQ(TZkFileIterator::iterList, third.get()); // the newest heads the live list
}

TEST(TZkFileIterator, FoldersDifferingInCaseAreDifferentFolders)
{
    TestFolder folder;
    folder.Write("Data/x", "");
    folder.Write("data/y", "");
    auto upper = IteratorOver(folder / "Data/");
    auto lower = IteratorOver(folder / "data/");
    EXPECT_EQ(Walk(*upper).size(), 1u);
    EXPECT_EQ(Walk(*lower).size(), 1u);
}

TEST(TZkFileIterator, FiltersPassTheirCodesAndEveryFolder)
{
    TestFolder folder;
    folder.Write("photo.JPG", "");
    folder.Write("photo.jpeg", "");
    folder.Write("notes.txt", "");
    folder.MakeFolder("sub.dir");
    TZkFileType jpeg;
    jpeg.AddPlatformType(0x2E4A5047); // ".JPG"
    auto iterator = IteratorOver(folder.Path(), &jpeg);
    auto entries = Walk(*iterator);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries.count(folder / "photo.JPG"));
    EXPECT_TRUE(entries.count(folder / "sub.dir/"));
}

TEST(TZkFileIterator, AliasesAreFollowedOnlyWhenAsked)
{
    TestFolder folder;
    folder.Write("target.txt", "target");
    folder.Write("elsewhere/inner", "");
    folder.MakeFolder("walk");
    ASSERT_EQ(symlink((folder / "target.txt").c_str(), (folder / "walk/file-link").c_str()), 0);
    ASSERT_EQ(symlink((folder / "elsewhere").c_str(), (folder / "walk/folder-link").c_str()), 0);
    ASSERT_EQ(symlink("..", (folder / "walk/up").c_str()), 0); // would walk in a circle
    ASSERT_EQ(symlink("nowhere", (folder / "walk/dangling").c_str()), 0);

    auto plain = IteratorOver(folder / "walk/");
    auto entries = Walk(*plain);
    EXPECT_EQ(entries.size(), 4u);
    for (auto& [path, info] : entries)
        EXPECT_EQ(info.isFolder, 0) << path; // links are items of their own
    EXPECT_EQ(plain->GetWalkResult(), kZkNoErr);
    plain.reset();

    auto following = IteratorOver(folder / "walk/", nullptr, true);
    entries = Walk(*following);
    EXPECT_EQ(entries.size(), 3u); // the dangling link is left out
    EXPECT_NE(following->GetWalkResult(), kZkNoErr);
    ASSERT_TRUE(entries.count(folder / "walk/file-link"));
    EXPECT_EQ(entries[folder / "walk/file-link"].dataSize, 6u); // the target's information
    ASSERT_TRUE(entries.count(folder / "elsewhere/"));          // a folder target replaces the link
    EXPECT_EQ(entries[folder / "elsewhere/"].isFolder, 1);
    ASSERT_TRUE(entries.count(folder / "walk/up")); // the circle stays the link itself
    EXPECT_EQ(entries[folder / "walk/up"].isFolder, 0);
}

TEST(TZkFileIterator, NamesThatAreNoTextAreLeftOutAndReported)
{
    TestFolder folder;
    folder.Write("good", "");
    int fd = open((folder / "bad\xff").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    auto iterator = IteratorOver(folder.Path());
    auto entries = Walk(*iterator);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries.count(folder / "good"));
    EXPECT_EQ(iterator->GetWalkResult(), kZkErrFail);
}
