#include "ZkCore/ZkPlatformErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ZkPlatformErrors, PlatformResultsMapOntoTheCoreCodes)
{
    struct Case
    {
        int16_t platform;
        ZkResult core;
    } cases[] = {
        {0, kZkNoErr},
        {-17, kZkErrBadParameter},
        {-24, kZkErrBadParameter},
        {-33, kZkErrBadParameter},
        {-34, kZkErrBadParameter},
        {-50, kZkErrBadParameter},
        {-128, kZkErrBadParameter},
        {-122, kZkErrBadParameter},
        {-35, kZkErrIO},
        {-36, kZkErrIO},
        {-38, kZkErrIO},
        {-39, kZkErrEndOfFile},
        {-40, kZkErrInvalid},
        {-51, kZkErrInvalid},
        {-52, kZkErrInvalid},
        {-41, kZkErrMemoryFull},
        {-108, kZkErrMemoryFull},
        {-151, kZkErrMemoryFull},
        {-152, kZkErrMemoryFull},
        {-42, kZkErrTooManyOpen},
        {-121, kZkErrTooManyOpen},
        {-43, kZkErrNotFound},
        {-120, kZkErrNotFound},
        {-124, kZkErrNotFound},
        {-44, kZkErrWriteProtected},
        {-46, kZkErrWriteProtected},
        {-45, kZkErrFileLocked},
        {-47, kZkErrFileBusy},
        {-49, kZkErrAlreadyOpen},
        {-53, kZkErrVolumeOffline},
        {-54, kZkErrPermission},
        {-61, kZkErrPermission},
        {-64, kZkErrNoDrive},
        {-65, kZkErrNoDrive},
        {-99, kZkErrOutOfMemory},
        {-109, kZkErrOutOfMemory},
        {-117, kZkErrOutOfMemory},
        {-102, kZkErrNoSuchType},
        {-192, kZkErrResourceNotFound},
        {-48, kZkErrFail},
        {-16, kZkErrFail},
        {-25, kZkErrFail},
        {-118, kZkErrFail},
        {-1302, kZkErrFail},
        {1, kZkErrFail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSErrToZkErr(c.platform), c.core) << c.platform;
}

TEST(ZkPlatformErrors, ErrnoValuesMapOntoTheCoreCodes)
{
    struct Case
    {
        int error;
        ZkResult core;
    } cases[] = {
        {0, kZkNoErr},
        {ENOENT, kZkErrNotFound},
        {ENOTDIR, kZkErrNotFound},
        {EACCES, kZkErrPermission},
        {EPERM, kZkErrPermission},
        {EROFS, kZkErrWriteProtected},
        {ENOSPC, kZkErrBadParameter},
        {EDQUOT, kZkErrBadParameter},
        {EINVAL, kZkErrBadParameter},
        {EIO, kZkErrIO},
        {EBADF, kZkErrInvalid},
        {ENOMEM, kZkErrMemoryFull},
        {EMFILE, kZkErrTooManyOpen},
        {ENFILE, kZkErrTooManyOpen},
        {EBUSY, kZkErrFileBusy},
        {ENOTEMPTY, kZkErrFileBusy},
        {ESTALE, kZkErrVolumeOffline},
        {ENODEV, kZkErrNoDrive},
        {EEXIST, kZkErrFail},
        {EISDIR, kZkErrFail},
        {ENAMETOOLONG, kZkErrFail},
        {ELOOP, kZkErrFail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrnoToZkErr(c.error), c.core) << c.error;
}
