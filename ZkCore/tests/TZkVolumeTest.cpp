#include "FileTestSupport.h"

#include "Platform/Files/Volumes.h"
#include "ZkCore/TZkVolume.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TZkVolume, AFilesVolumeHasSizesAndAName)
{
    TestFolder folder;
    FileObject file(folder.Write("f", ""));
    std::unique_ptr<TZkVolume> volume(TZkVolume::Create());
    ASSERT_EQ(volume->SetVolumeFromFile(file.Get()), kZkNoErr);
    EXPECT_GT(volume->GetTotalBytes(), 0u);
    EXPECT_LE(volume->GetFreeBytes(), volume->GetTotalBytes());
    EXPECT_EQ(volume->GetUsedBytes(), volume->GetTotalBytes() - volume->GetFreeBytes());
    EXPECT_FALSE(volume->GetName().IsEmpty());
    EXPECT_EQ(volume->SetVolumeFromFile(nullptr), kZkErrBadParameter);
    FileObject missing(folder / "no/such/f");
    EXPECT_EQ(volume->SetVolumeFromFile(missing.Get()), kZkErrNotFound);
}

TEST(TZkVolume, VolumesAreFoundByName)
{
    std::unique_ptr<TZkVolume> volume(TZkVolume::Create());
    ASSERT_EQ(volume->SetVolumeByName(TZkStringUTF8("/")), kZkNoErr);
    EXPECT_EQ(Text(volume->GetName()), "/");
    EXPECT_GT(volume->GetTotalBytes(), 0u);
    ASSERT_EQ(volume->SetVolumeByName(TZkStringUTF8("/:")), kZkNoErr); // the old form's trailing colon
    EXPECT_EQ(volume->SetVolumeByName(TZkStringUTF8("No Such Volume 9e1")), kZkErrIO);
    volume->Initialize();
    EXPECT_EQ(volume->GetTotalBytes(), 0u);
    EXPECT_EQ(Text(volume->GetName()), "/"); // the name stays
}

TEST(TZkVolume, TheIteratorWalksEveryVolumeOnce)
{
    std::unique_ptr<TZkVolumeIterator> iterator(TZkVolumeIterator::Create());
    std::unique_ptr<TZkVolume> volume(TZkVolume::Create());
    int count = 0;
    for (ZkResult result = iterator->First(*volume); iterator->More(); result = iterator->Next(*volume))
    {
        EXPECT_EQ(result, kZkNoErr);
        EXPECT_FALSE(volume->GetName().IsEmpty());
        ++count;
        ASSERT_LT(count, 1000);
    }
    EXPECT_GE(count, 1);
    EXPECT_NE(iterator->Next(*volume), kZkNoErr); // past the last one
    EXPECT_FALSE(iterator->More());
    ASSERT_EQ(iterator->First(*volume), kZkNoErr); // and again from the start
    EXPECT_TRUE(iterator->More());
}

TEST(TZkVolume, TheRootVolumeIsThereWithoutAMountTable)
{
    // A chroot or a container may list no "/" in its mount table, or have
    // no table at all.
    TestFolder folder;
    struct Restore
    {
        ~Restore() { Platform::SetMountTablePathForTesting(""); }
    } restore;
    for (const std::string& table : {folder / "missing", folder.Write("no-root", "proc /proc proc rw 0 0\n")})
    {
        Platform::SetMountTablePathForTesting(table);
        std::unique_ptr<TZkVolumeIterator> iterator(TZkVolumeIterator::Create());
        std::unique_ptr<TZkVolume> volume(TZkVolume::Create());
        EXPECT_EQ(iterator->First(*volume), kZkNoErr) << table;
        EXPECT_TRUE(iterator->More());
        EXPECT_EQ(Text(volume->GetName()), "/");
        EXPECT_GT(volume->GetTotalBytes(), 0u);
        EXPECT_NE(iterator->Next(*volume), kZkNoErr);
        EXPECT_FALSE(iterator->More());
    }
}
