#include "FileIOSettings.h"
#include "FileUtilities.h"

#include "Source/Workspace/ContentsManager.h"

#include "DataBinding/DataSourceRegistry.h"

#include "Platform/Bundles/Bundles.h"
#include "Platform/Files/tests/TestFolder.h"

#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

// The only test here that asks for temporary files: the counter is the
// run's, so its first name is "Tvrn_1.tmp".
TEST(FileUtilities, TemporaryFilesAreNewPrivateAndDeleted)
{
    const fs::path home = fs::temp_directory_path() / ("TavrinTempFiles" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("XDG_CACHE_HOME", home.c_str(), 1);

    const std::string folder = GetTempFolderPath()->GetUTF8();
    EXPECT_EQ(folder, (home / "Tavrin" / "Temporary Items").string() + "/");
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string first = GetTempFilePath().GetUTF8();
    EXPECT_EQ(first, folder + "Tvrn_1.tmp");
    EXPECT_TRUE(fs::is_regular_file(first));

    // Taken names are passed over: a file of someone else, and a link that
    // leads nowhere (creating through it would make a file elsewhere).
    {
        std::ofstream(folder + "Tvrn_2.tmp") << "keep";
    }
    const fs::path outside = home / "outside";
    fs::create_symlink(outside, folder + "Tvrn_3.tmp");
    const std::string next = GetTempFilePath().GetUTF8();
    EXPECT_EQ(next, folder + "Tvrn_4.tmp");
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(Slurp(folder + "Tvrn_2.tmp"), "keep");

    // At exit (here: by hand) only this run's files go.
    DeleteTemporaryFiles();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(next));
    EXPECT_TRUE(fs::exists(folder + "Tvrn_2.tmp"));
    EXPECT_TRUE(fs::is_symlink(folder + "Tvrn_3.tmp"));
    fs::remove_all(home);
}

TEST(FileUtilities, FilesAndFolders)
{
    const fs::path root = fs::temp_directory_path() / ("TavrinFileUtilities" + std::to_string(getpid()));
    fs::remove_all(root);
    ASSERT_TRUE(CreateFolder((root / "sub").string()));
    const std::string file = (root / "sub" / "a.txt").string();
    {
        std::ofstream(file) << "12345";
    }

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists((root / "sub").string())); // a folder is no file
    EXPECT_EQ(GetFileSize(file), 5u);
    EXPECT_EQ(GetFileSize((root / "missing").string()), 0u);
    EXPECT_TRUE(IsFileReadOnly((root / "missing").string()));
    EXPECT_FALSE(IsFileReadOnly(file));
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_TRUE(IsFileReadOnly(file));
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

    const std::string copy = (root / "b.txt").string();
    EXPECT_TRUE(CopyFile(file, copy));
    EXPECT_EQ(Slurp(copy), "12345");
    // An existing destination is replaced whole; a missing source copies
    // nothing.
    {
        std::ofstream(copy) << "a longer old text";
    }
    EXPECT_TRUE(CopyFile(file, copy));
    EXPECT_EQ(Slurp(copy), "12345");
    EXPECT_FALSE(CopyFile((root / "missing").string(), copy));
    EXPECT_EQ(Slurp(copy), "12345");

    FSRef ref;
    ASSERT_EQ(FSPathMakeRef((root / "sub").string(), &ref), noErr);
    TZkStringUTF8 path;
    ASSERT_TRUE(GetPathFromFSRef(path, &ref));
    EXPECT_EQ(std::string(path.GetUTF8()), (root / "sub").string() + "/");
    ASSERT_TRUE(GetPathFromFSRef(path, &ref, "x", true));
    EXPECT_EQ(std::string(path.GetUTF8()), (root / "sub").string() + "/x/");
    ASSERT_EQ(FSPathMakeRef(file, &ref), noErr);
    ASSERT_TRUE(GetPathFromFSRef(path, &ref));
    EXPECT_EQ(std::string(path.GetUTF8()), file);

    EXPECT_FALSE(DeleteFile((root / "missing").string(), false));
    EXPECT_TRUE(DeleteFile(copy, false));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(DeleteFolder((root / "sub").string(), false));
    EXPECT_FALSE(fs::exists(root / "sub"));
    fs::remove_all(root);
}

TEST(FileIOSettings, NamedSourcesStartFromTheirValues)
{
    using namespace Halvane::Tavrin::DataBinding;
    auto* label = dynamic_cast<TypedDataSource<TZkStringUTF8>*>(
        DataSourceRegistry::instance()->find("Datasources/Save Dialog/Color Profile Label", false));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getValue().GetUTF8(), "");
    auto* alpha = dynamic_cast<TypedDataSource<bool>*>(
        DataSourceRegistry::instance()->find("Datasources/Save Dialog/Save Alpha", false));
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->getValue());
    auto* format = dynamic_cast<TypedDataSource<int16_t>*>(
        DataSourceRegistry::instance()->find("Dialog-FileSave-DefaultFormat-Override", false));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->getValue(), 0);
    EXPECT_FALSE(FileIOSettings::save_Uncompressed.getValue());
}

// The Save dialog's four check boxes, found by their names, start from
// their values at every start.
TEST(FileIOSettings, TheSaveDialogCheckBoxesStartFromTheirValues)
{
    using namespace Halvane::Tavrin::DataBinding;
    const struct
    {
        const char* name;
        bool value;
    } cases[] = {{"Datasources/Save Dialog/Uncompressed", false},
                 {"Datasources/Save Dialog/Save Alpha", true},
                 {"Datasources/Save Dialog/Save Profile", true},
                 {"Datasources/Save Dialog/Save Profile Enabled", true}};
    for (const auto& c : cases)
    {
        auto* source = dynamic_cast<TypedDataSource<bool>*>(DataSourceRegistry::instance()->find(c.name, false));
        ASSERT_NE(source, nullptr) << c.name;
        EXPECT_EQ(source->getValue(), c.value) << c.name;
    }
}

TEST(FileUtilities, PathsOfTextBecomeReferencesAndBrokenTextNamesNothing)
{
    TestFolder folder;
    folder.Write("caf\xC3\xA9.txt", "x");
    folder.MakeFolder("sub");
    FSRef ref;
    unsigned char isFolder = 2;
    ASSERT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "caf\xC3\xA9.txt"), &ref, &isFolder), noErr);
    EXPECT_EQ(isFolder, 0);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), folder / "caf\xC3\xA9.txt");
    ASSERT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "sub/"), &ref, &isFolder), noErr);
    EXPECT_EQ(isFolder, 1);
    EXPECT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "sub"), &ref, nullptr), noErr);
    EXPECT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "missing"), &ref, nullptr), fnfErr);

    // Text that cannot name a file names no item, never another one.
    TZkStringUTF8 broken(folder.Path() + "/");
    broken += (unsigned short)0xD800; // an unpaired surrogate
    EXPECT_EQ(FSPathMakeRef(broken, &ref, nullptr), fnfErr);
}

TEST(FileUtilities, FSSpecsFoldersAndTheUserFolder)
{
    TestFolder folder;
    folder.MakeFolder("sub");
    const std::string file = folder.Write("sub/a.txt", "abc");

    // The FSSpec of an item and of one not there yet, read back as paths.
    struct Case
    {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {file, file},
        {folder / "sub", folder / "sub/"},
        {folder / "sub/new.txt", folder / "sub/new.txt"},
    };
    for (const Case& c : cases)
    {
        const FSSpec spec = GetFSSpecFromPath(TZkStringUTF8(c.path));
        TZkStringUTF8 path;
        ASSERT_TRUE(GetPathFromFSSpec(path, &spec)) << c.path;
        EXPECT_EQ(std::string(path.GetUTF8()), c.expected);
    }
    EXPECT_FALSE(fs::exists(folder / "sub/new.txt")) << "naming an item does not make it";
    const FSSpec nowhere = GetFSSpecFromPath(TZkStringUTF8(folder / "gone/x.txt"));
    TZkStringUTF8 unused;
    EXPECT_FALSE(GetPathFromFSSpec(unused, &nowhere)) << "no folder, no FSSpec";

    FSRef sub;
    ASSERT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "sub"), &sub), noErr);
    FSRef made;
    EXPECT_EQ(FSCreateFile(&sub,
                           reinterpret_cast<const unsigned char*>("\x05"
                                                                  "b.txt"),
                           &made),
              noErr);
    EXPECT_TRUE(fs::is_regular_file(folder / "sub/b.txt"));
    EXPECT_EQ(FSCreateDirectory(&sub,
                                reinterpret_cast<const unsigned char*>("\x03"
                                                                       "dir"),
                                &made),
              noErr);
    EXPECT_TRUE(fs::is_directory(folder / "sub/dir"));
    EXPECT_NE(FSCreateFile(&sub,
                           reinterpret_cast<const unsigned char*>("\x05"
                                                                  "b.txt"),
                           &made),
              noErr);

    EXPECT_TRUE(CopyFolder(TZkStringUTF8(folder / "sub"), TZkStringUTF8(folder / "copy")));
    EXPECT_EQ(Slurp(folder / "copy/a.txt"), "abc");
    EXPECT_TRUE(fs::is_directory(folder / "copy/dir"));
    EXPECT_FALSE(CopyFolder(TZkStringUTF8(folder / "sub"), TZkStringUTF8(folder / "copy")))
        << "never over an existing item";

    // RenameFile takes its path as a folder: a plain file is "not there".
    EXPECT_FALSE(RenameFile(TZkStringUTF8(folder / "copy/a.txt"), TZkStringUTF8("z.txt")));
    EXPECT_TRUE(fs::exists(folder / "copy/a.txt"));
    EXPECT_TRUE(RenameFile(TZkStringUTF8(folder / "copy"), TZkStringUTF8("renamed")));
    EXPECT_TRUE(fs::is_directory(folder / "renamed"));
    EXPECT_FALSE(RenameFile(TZkStringUTF8(folder / "copy"), TZkStringUTF8("again")));

    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    EXPECT_EQ(std::string(GetUserFolderFile(TZkStringUTF8("Brushes")).GetUTF8()),
              folder / "data/Tavrin/Brushes")
        << "no separator added";
    // The current workspace's user folder, when it has its own.
    Halvane::Tavrin::ContentsManager::SetContentRoot(1, TZkStringUTF8((folder / "workspace/").c_str()));
    EXPECT_EQ(std::string(GetUserFolderFile(TZkStringUTF8("a")).GetUTF8()), folder / "workspace/a");
    Halvane::Tavrin::ContentsManager::SetContentRoot(1, TZkStringUTF8(""));

    // To the Trash: the file leaves its place and the answer is true.
    EXPECT_TRUE(DeleteFile(TZkStringUTF8(folder / "sub/b.txt"), true));
    EXPECT_FALSE(fs::exists(folder / "sub/b.txt"));
    EXPECT_TRUE(fs::exists(folder / "data/Trash/files/b.txt"));
    if (saved)
        setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// The install folder: the executable's own folder inside the bundle, the
// folder holding it outside; the same each time, and never for a null
// reference.
TEST(FileUtilities, TheInstallFolderIsTheExecutablesFolderOrItsParent)
{
    EXPECT_FALSE(GetInstallFolderFSRef(nullptr, true));
    EXPECT_FALSE(GetInstallFolderFSRef(nullptr, false));
    std::string executable = Platform::ExecutableFolder();
    ASSERT_FALSE(executable.empty());
    executable.pop_back();
    const std::string parent = fs::path(executable).parent_path().string();
    struct Case
    {
        bool inside;
        std::string expected;
    };
    for (const Case& c : {Case{true, executable}, Case{false, parent}})
    {
        SCOPED_TRACE(c.inside);
        for (int call = 0; call < 2; ++call)
        {
            FSRef ref{};
            ASSERT_TRUE(GetInstallFolderFSRef(&ref, c.inside));
            TZkStringUTF8 path;
            ASSERT_EQ(FSRefMakePath(&ref, path), noErr);
            EXPECT_EQ(std::string(path.GetUTF8()), c.expected);
        }
    }
}
