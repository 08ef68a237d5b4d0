#include "Platform/Files/Volumes.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
std::string UnicodeText(const HFSUniStr255& name)
{
    std::string text;
    for (UInt16 i = 0; i < name.length; ++i)
        text += char(name.unicode[i]);
    return text;
}

// Restores the real mount table when a test is done with its own.
struct MountTableGuard
{
    ~MountTableGuard() { Platform::SetMountTablePathForTesting(""); }
};
} // namespace

TEST(Volumes, MountTableLinesAreDecoded)
{
    auto entries = Platform::ParseMountTable("/dev/sda1 / ext4 rw,relatime 0 0\n"
                                             "server:/share /mnt/My\\040Share nfs4 rw 0 0\n"
                                             "broken line\n"
                                             "\n"
                                             "proc /proc proc rw 0 0\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].source, "/dev/sda1");
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].type, "ext4");
    EXPECT_EQ(entries[0].options, "rw,relatime");
    EXPECT_EQ(entries[1].mountPoint, "/mnt/My Share");
    EXPECT_EQ(entries[2].type, "proc");
}

TEST(Volumes, OnlyFileSystemsThatHoldFilesAreVolumes)
{
    struct Case
    {
        const char* type;
        bool volume;
        bool external;
    } cases[] = {
        {"ext4", true, false},        {"btrfs", true, false},     {"vfat", true, false},
        {"overlay", true, false},     {"nfs4", true, true},       {"cifs", true, true},
        {"fuse.sshfs", true, true},   {"proc", false, false},     {"tmpfs", false, false},
        {"sysfs", false, false},      {"squashfs", false, false}, {"cgroup2", false, false},
        {"fuse.portal", false, true}, {"", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Platform::IsVolumeFileSystemType(c.type), c.volume);
        EXPECT_EQ(Platform::IsExternalFileSystemType(c.type), c.external);
    }
}

TEST(Volumes, VolumesInTheMediaFoldersGoByTheirLastName)
{
    struct Case
    {
        const char* mountPoint;
        const char* name;
    } cases[] = {
        {"/", "/"},
        {"/home", "/home"},
        {"/media/ann/Stick", "Stick"},
        {"/run/media/ann/Card", "Card"},
        {"/media/Disc", "Disc"},
        {"/mnt/data", "data"},
        {"/media/bob/Other", "/media/bob/Other"},
        {"/srv/mnt/x", "/srv/mnt/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::VolumeNameForMountPoint(c.mountPoint, "ann"), c.name) << c.mountPoint;
    EXPECT_EQ(Platform::MountPointForVolumeName("/"), "/");
    EXPECT_EQ(Platform::MountPointForVolumeName(""), "");
    EXPECT_EQ(Platform::MountPointForVolumeName("../etc"), "");
    EXPECT_EQ(Platform::MountPointForVolumeName("no-such-volume-5d2e"), "");
}

TEST(Volumes, SizesAreTakenIn64Bits)
{
    FSVolumeInfo info{};
    Platform::FillVolumeSizes(1048576, 65535, 1000, info);
    EXPECT_EQ(info.totalBytes, 68718428160ull);
    EXPECT_EQ(info.freeBytes, 1048576000ull);
    EXPECT_EQ(info.blockSize, 1048576u);
    EXPECT_EQ(info.totalBlocks, 65535u);
    Platform::FillVolumeSizes(4096, 0x1'0000'0000ull, 0, info);
    EXPECT_EQ(info.totalBlocks, 0xFFFFFFFFu);
    EXPECT_EQ(info.totalBytes, 4096ull << 32);
}

TEST(Volumes, TheListComesFromTheMountTableOnePerDevice)
{
    TestFolder folder;
    MountTableGuard guard;
    std::string table = folder.Write("mounts", "/dev/root / ext4 rw 0 0\n"
                                               "proc /proc proc rw 0 0\n"
                                               "/dev/root " +
                                                   folder.Path() +
                                                   " ext4 rw 0 0\n"
                                                   "none /no/such/folder ext4 rw 0 0\n");
    Platform::SetMountTablePathForTesting(table);
    FSVolumeInfo info;
    HFSUniStr255 name;
    FSVolumeRefNum number = 0;
    ASSERT_EQ(FSGetVolumeInfo(0, 1, &number, kFSVolInfoGettableInfo, &info, &name, nullptr), noErr);
    EXPECT_LT(number, 0);
    EXPECT_EQ(UnicodeText(name), "/");
    EXPECT_GT(info.totalBytes, 0u);
    EXPECT_LE(info.freeBytes, info.totalBytes);
    EXPECT_EQ(info.filesystemID, 0);
    struct stat root;
    struct stat inside;
    ASSERT_EQ(stat("/", &root), 0);
    ASSERT_EQ(stat(folder.Path().c_str(), &inside), 0);
    // The test folder's bind-like entry shares the root's device unless it
    // lies on another file system.
    OSErr second = FSGetVolumeInfo(0, 2, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr);
    EXPECT_EQ(second, root.st_dev == inside.st_dev ? nsvErr : noErr);
    EXPECT_EQ(FSGetVolumeInfo(0, 9, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr), nsvErr);
}

TEST(Volumes, AnItemsVolumeIsFoundByItsNumber)
{
    TestFolder folder;
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.Path().c_str()), &ref, nullptr), noErr);
    FSCatalogInfo catalog;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &catalog, nullptr, nullptr, nullptr), noErr);
    FSVolumeInfo info;
    FSRef root;
    ASSERT_EQ(FSGetVolumeInfo(catalog.volume, 0, nullptr, kFSVolInfoGettableInfo, &info, nullptr, &root),
              noErr);
    EXPECT_GT(info.totalBytes, 0u);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&root, path, sizeof path), noErr);
    std::string mount = reinterpret_cast<char*>(path);
    EXPECT_EQ(folder.Path().compare(0, mount.size(), mount), 0);
    EXPECT_EQ(FSGetVolumeInfo(-30000, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr), nsvErr);
    EXPECT_EQ(FSGetVolumeInfo(0, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr), nsvErr);
}

TEST(Volumes, TheRootFolderIsAlwaysAVolume)
{
    struct stat root;
    ASSERT_EQ(stat("/", &root), 0);
    TestFolder folder;
    struct Case
    {
        const char* what;
        std::string table;
        std::string rootType;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"no root, as in a chroot or container",
         "proc /proc proc rw 0 0\n/dev/x /no/such/folder ext4 rw 0 0\n", ""},
        {"root listed twice", "rootfs / rootfs rw 0 0\n/dev/vda / ext4 rw 0 0\n/dev/vda / ext4 rw 0 0\n",
         "ext4"},
        {"root as memory", "tmpfs / tmpfs rw 0 0\n", "tmpfs"},
        {"garbage", "not a table\n\n\\\\\\ \n", ""},
    };
    for (const Case& c : cases)
    {
        std::vector<Platform::MountedVolume> volumes = Platform::VolumesFromMountTable(c.table);
        ASSERT_EQ(volumes.size(), 1u) << c.what;
        EXPECT_EQ(volumes[0].mountPoint, "/") << c.what;
        EXPECT_EQ(volumes[0].device, root.st_dev) << c.what;
        EXPECT_EQ(volumes[0].type, c.rootType) << c.what;
    }
}

TEST(Volumes, EachDeviceIsOneVolumeAtItsFirstMountPoint)
{
    TestFolder folder;
    std::string a = folder.MakeFolder("a");
    std::string b = folder.MakeFolder("b");
    struct stat root;
    struct stat inside;
    ASSERT_EQ(stat("/", &root), 0);
    ASSERT_EQ(stat(a.c_str(), &inside), 0);
    // The folders stand in for mount points: they share the test folder's
    // device, which is the root's or another.
    std::vector<Platform::MountedVolume> volumes = Platform::VolumesFromMountTable(
        "/dev/x " + a + " ext4 rw 0 0\n/dev/x " + b + " ext4 rw 0 0\n/dev/x " + a + " ext4 rw 0 0\n");
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0].mountPoint, "/");
    if (inside.st_dev == root.st_dev)
        EXPECT_EQ(volumes.size(), 1u);
    else
    {
        ASSERT_EQ(volumes.size(), 2u);
        EXPECT_EQ(volumes[1].mountPoint, a);
    }
}

TEST(Volumes, AMissingMountTableStillHasTheRootVolume)
{
    TestFolder folder;
    MountTableGuard guard;
    for (const std::string& table :
         {folder / "missing", folder.Write("empty", ""), folder.Write("no-root", "proc /proc proc rw 0 0\n")})
    {
        Platform::SetMountTablePathForTesting(table);
        HFSUniStr255 name;
        FSVolumeInfo info;
        ASSERT_EQ(FSGetVolumeInfo(0, 1, nullptr, kFSVolInfoGettableInfo, &info, &name, nullptr), noErr)
            << table;
        EXPECT_EQ(UnicodeText(name), "/");
        EXPECT_GT(info.totalBytes, 0u);
        EXPECT_EQ(FSGetVolumeInfo(0, 2, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr), nsvErr);
    }
}
