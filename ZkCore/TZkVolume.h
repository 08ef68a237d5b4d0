// Mounted volumes: name, lock state and sizes of one (TZkVolume), and a walk
// over all of them (TZkVolumeIterator). Both are made by their Create,
// which returns the platform's object; the caller deletes it.
#pragma once

#include "ZkCore/TZkStringUTF8.h"
#include "ZkCore/ZkErrors.h"

#include <cstdint>

class TZkFile;

class TZkVolume
{
public:
    static TZkVolume* Create();
    virtual ~TZkVolume() = default;

    // The volume that holds the file (for a folder path ending in "/", the
    // folder itself).
    virtual ZkResult SetVolumeFromFile(const TZkFile* file) = 0;
    // A volume by the name it goes by (a trailing ':' is allowed).
    virtual ZkResult SetVolumeByName(const TZkStringUTF8& name) = 0;

    // Zeroes everything but the name.
    void Initialize();

    bool IsLocked() const { return fLocked; }
    bool IsHardwareLocked() const { return fHardwareLocked; }
    // On a network file system or one in user space.
    bool IsExternal() const { return fExternal; }
    uint64_t GetFreeBytes() const { return fFreeBytes; }
    uint64_t GetUsedBytes() const { return fUsedBytes; }
    uint64_t GetTotalBytes() const { return fTotalBytes; }
    const TZkStringUTF8& GetName() const { return fName; }

protected:
    TZkVolume() = default;

    uint8_t fLocked = 0;
    uint8_t fHardwareLocked = 0;
    uint8_t fExternal = 0;
    int16_t fReference = 0;
    uint64_t fFreeBytes = 0;
    uint64_t fUsedBytes = 0;
    uint64_t fTotalBytes = 0;
    TZkStringUTF8 fName;
};

class TZkVolumeIterator
{
public:
    static TZkVolumeIterator* Create();
    virtual ~TZkVolumeIterator() = default;

    // The first volume; then Next while More. Next without First also
    // starts with the first volume.
    virtual ZkResult First(TZkVolume& volume);
    virtual ZkResult Next(TZkVolume& volume) = 0;
    virtual bool More() const { return fMore; }

protected:
    TZkVolumeIterator() = default;

    uint8_t fFirst = 1;
    uint8_t fMore = 1;
    int16_t fIndex = 0;
};
