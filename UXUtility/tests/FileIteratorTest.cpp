#include "UXUtility/FileIterator.h"

#include "Platform/Files/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <set>

using Halvane::Tavrin::Utility::FileIterator;

namespace
{
std::set<std::string> Walk(const std::string& folder, bool& moreAtEnd, std::string& lastPath)
{
    std::unique_ptr<FileIterator> iterator(FileIterator::Create(TZkStringUTF8(folder)));
    std::set<std::string> paths;
    TZkStringUTF8 path = iterator->First();
    while (iterator->More())
    {
        paths.insert(path.GetUTF8());
        path = iterator->Next();
    }
    moreAtEnd = iterator->More();
    lastPath = path.GetUTF8();
    return paths;
}
} // namespace

TEST(FileIterator, HandsOutEveryEntrysFullPath)
{
    TestFolder folder;
    folder.Write("a.txt", "");
    folder.Write(".hidden", "");
    folder.Write("sub/inner", "");
    bool more = true;
    std::string last = "x";
    auto paths = Walk(folder.Path() + "/", more, last);
    EXPECT_EQ(paths, (std::set<std::string>{folder / "a.txt", folder / ".hidden", folder / "sub"}));
    EXPECT_FALSE(more);
    EXPECT_EQ(last, "");
}

TEST(FileIterator, EmptyOrMissingFoldersGiveNothing)
{
    TestFolder folder;
    bool more = true;
    std::string last = "x";
    EXPECT_TRUE(Walk(folder.Path(), more, last).empty());
    EXPECT_FALSE(more);
    EXPECT_EQ(last, "");
    EXPECT_TRUE(Walk(folder / "missing", more, last).empty());
    EXPECT_TRUE(Walk("", more, last).empty());
    std::string file = folder.Write("file", "");
    EXPECT_TRUE(Walk(file, more, last).empty());
}

TEST(FileIterator, NamesThatAreNoTextArePassedOver)
{
    TestFolder folder;
    folder.Write("one", "");
    int fd = open((folder / "bad\xfe").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    folder.Write("two", "");
    bool more = true;
    std::string last;
    auto paths = Walk(folder.Path(), more, last);
    EXPECT_EQ(paths, (std::set<std::string>{folder / "one", folder / "two"}));
}
