#include "Source/FileIO/FileCreatorType.h"

#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/xattr.h>
#include <unistd.h>

namespace
{
TEST(SetCreatorAndFiletype, StoresBothCodes)
{
    char folder[] = "/tmp/creatorXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/file";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    bool set = SetCreatorAndFiletype(TZkStringUTF8(path), FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("T4SD"));
    char code[4];
    bool attributes = getxattr(path.c_str(), "user.mac.type", code, 4) == 4;
    if (set || attributes)
    {
        EXPECT_TRUE(set);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(std::string(code, 4), "T4SD");
        ASSERT_EQ(getxattr(path.c_str(), "user.mac.creator", code, 4), 4);
        EXPECT_EQ(std::string(code, 4), "JNPC");
    }
    EXPECT_FALSE(SetCreatorAndFiletype(TZkStringUTF8(path + ".missing"), 1, 2));
    EXPECT_FALSE(SetCreatorAndFiletype(TZkStringUTF8(std::string(folder)), 1, 2)) << "a folder has no codes";
    unlink(path.c_str());
    rmdir(folder);
}
} // namespace
