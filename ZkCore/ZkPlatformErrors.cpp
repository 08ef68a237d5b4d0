#include "ZkPlatformErrors.h"

#include <cerrno>

ZkResult OSErrToZkErr(int16_t platformResult)
{
    switch (platformResult)
    {
    case 0:
        return kZkNoErr;
    case -17: // device driver errors: control, status, read, write, bad unit,
    case -18: // unit empty, open, close
    case -19:
    case -20:
    case -21:
    case -22:
    case -23:
    case -24:
    case -33:  // directory full
    case -34:  // disk full
    case -50:  // bad parameter
    case -128: // cancelled by the user
        return kZkErrBadParameter;
    case -122: // a move the file system refuses (into the item itself, across volumes)
        return kZkErrBadParameter;
    case -35: // no such volume
    case -36: // input/output error
    case -38: // file not open
        return kZkErrIO;
    case -39:
        return kZkErrEndOfFile;
    case -40: // position before the start
    case -51: // bad stream reference
    case -52: // error getting the position
        return kZkErrInvalid;
    case -41: // memory full while opening
    case -108:
    case -151: // memory for colour structures not available
    case -152:
        return kZkErrMemoryFull;
    case -42:  // too many files open
    case -121: // too many working folders open
        return kZkErrTooManyOpen;
    case -43:  // file not found
    case -120: // folder not found
    case -124: // volume gone
        return kZkErrNotFound;
    case -44: // disk write-protected
    case -46: // volume locked
        return kZkErrWriteProtected;
    case -45:
        return kZkErrFileLocked;
    case -47:
        return kZkErrFileBusy;
    case -49:
        return kZkErrAlreadyOpen;
    case -53:
        return kZkErrVolumeOffline;
    case -54: // permission denied
    case -61: // write permission denied
        return kZkErrPermission;
    case -64: // drive not installed
    case -65: // drive off line
        return kZkErrNoDrive;
    case -99:  // read-only memory zone
    case -109: // memory-manager errors
    case -110:
    case -111:
    case -112:
    case -113:
    case -114:
    case -115:
    case -116:
    case -117:
        return kZkErrOutOfMemory;
    case -102:
        return kZkErrNoSuchType;
    case -192:
        return kZkErrResourceNotFound;
    default: // for example -48, name already in use
        return kZkErrFail;
    }
}

ZkResult ErrnoToZkErr(int error)
{
    switch (error)
    {
    case 0:
        return kZkNoErr;
    case ENOSPC: // disk or quota full, file too large for it
    case EDQUOT:
    case EFBIG:
    case EINVAL:
    case ECANCELED:
    case EXDEV:
        return kZkErrBadParameter;
    case EIO:
        return kZkErrIO;
    case EBADF: // not open, or not open for this
    case ESPIPE:
        return kZkErrInvalid;
    case ENOMEM:
        return kZkErrMemoryFull;
    case EMFILE:
    case ENFILE:
        return kZkErrTooManyOpen;
    case ENOENT:
    case ENOTDIR:
        return kZkErrNotFound;
    case EROFS:
        return kZkErrWriteProtected;
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY:
    case EAGAIN:
        return kZkErrFileBusy;
    case ESTALE: // a network volume that went away
    case ETIMEDOUT:
    case EHOSTDOWN:
    case ENOTCONN:
        return kZkErrVolumeOffline;
    case EACCES:
    case EPERM:
        return kZkErrPermission;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return kZkErrNoDrive;
    default: // EEXIST, EISDIR, ENAMETOOLONG, ELOOP...
        return kZkErrFail;
    }
}
