// The swap file of the tile manager: a flat array of 230,400-byte slots in a
// private file of the user's cache folder (or the temporary folder of the
// volume the user chose). Slot 0 is never handed out, so an offset of 0 means
// no copy. The file is named per process, created exclusively, locked while
// it lives, and deleted when the raster core ends; files that earlier runs
// left behind are deleted when the next one is created.
#include "ITileManager.h"

#include "IRIP.h"
#include "ITile.h"
#include "RIPInternal_p.h"
#include "TileIOQueue_p.h"
#include "TileServerController.h"

#include "Platform/Files/UserFolders.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr const char* kSwapSuffix = ".swap";
// Files younger than this may belong to a process that is still creating them.
constexpr int64_t kAbandonedAge = 60;
// Each call of the host's free-memory callback that reports success is
// followed by a retry; a host that never frees anything ends it here.
constexpr int kFreeMemoryRetries = 64;

const uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The name record as a file name: UTF-8, no separators or control
// characters, at most about a hundred bytes; "Temp" when nothing is left.
std::string SwapBaseName(const HFSUniStr255& record)
{
    HFSUniStr255 name = record;
    if (name.length == 0)
        GetUnicodeString(reinterpret_cast<const unsigned char*>("Temp"), name);
    std::string out;
    size_t length = std::min<size_t>(name.length, 255);
    for (size_t i = 0; i < length && out.size() < 100; ++i)
    {
        uint32_t c = name.unicode[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && name.unicode[i + 1] >= 0xDC00 &&
            name.unicode[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (name.unicode[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = '_';
        if (c < 0x20 || c == 0x7F || c == '/')
            c = '_';
        AppendUtf8(out, c);
    }
    if (out.empty() || out == "." || out == "..")
        out = "Temp";
    return out;
}

uint32_t NameSalt(int attempt)
{
    static std::atomic<uint32_t> counter{0};
    uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    uint64_t mix = now ^ (uint64_t(counter.fetch_add(1) + uint32_t(attempt)) * 0x9E3779B97F4A7C15ull);
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ull;
    mix ^= mix >> 32;
    return uint32_t(mix);
}
} // namespace

void GetUnicodeString(const unsigned char* text, HFSUniStr255& name)
{
    std::memset(&name, 0, sizeof name);
    if (!text)
        return;
    uint16_t n = 0;
    for (; text[n] && n < 255; ++n)
        name.unicode[n] = text[n] < 0x80 ? text[n] : kMacRomanHigh[text[n] - 0x80];
    name.length = n;
}

// ---------------------------------------------------------------------------

void ITileManager::SetTempFileName(const HFSUniStr255& name)
{
    std::memcpy(&tempFileName, &name, sizeof name);
}

bool ITileManager::CreateSwapFileLocked()
{
    if (!swap->path.empty())
        return true;
    std::string folder;
    if (HostInfoStorage::tempFileLocation[0])
    {
        std::string volume(
            HostInfoStorage::tempFileLocation,
            strnlen(HostInfoStorage::tempFileLocation, sizeof HostInfoStorage::tempFileLocation));
        if (Platform::VolumeTemporaryFolder(volume, folder) != noErr)
            folder.clear();
    }
    if (folder.empty() && Platform::UserCacheFolder(folder) != noErr)
        return false;

    Platform::DeleteAbandonedFiles(folder, kSwapSuffix, kAbandonedAge);
    std::string base = SwapBaseName(tempFileName);
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        char unique[48];
        std::snprintf(unique, sizeof unique, "-%ld-%08x", long(getpid()), unsigned(NameSalt(attempt)));
        std::string path = folder + "/" + base + unique + kSwapSuffix;
        Platform::PosixFile file;
        OSErr err = file.CreateExclusive(path);
        if (err == dupFNErr)
            continue; // another process's file: never touched
        if (err != noErr)
            return false;
        file.TryLockExclusive();
        swap->file = std::move(file);
        swap->path = path;
        swap->generation += 1;
        return true;
    }
    return false;
}

bool ITileManager::generate_mac_swap_file_path()
{
    bool ok;
#pragma omp critical(gWorkingFile)
    ok = CreateSwapFileLocked();
    return ok;
}

const char* ITileManager::getSwapFilePath()
{
    static char path[2048];
#pragma omp critical(gWorkingFile)
    {
        path[0] = 0;
        if (CreateSwapFileLocked() && swap->path.size() < sizeof path)
            std::memcpy(path, swap->path.c_str(), swap->path.size() + 1);
    }
    return path;
}

bool ITileManager::OpenTempFileLocked()
{
    if (tempFileOpen.load())
        return true;
    if (!CreateSwapFileLocked() || !swap->file.IsOpen())
    {
        // One alert for a run of failures, not one per tile.
        if (!swapCreationFailed)
            showSwapFileError.store(true);
        swapCreationFailed = true;
        return false;
    }
    swapCreationFailed = false;
    if (!slotMap)
    {
        slotMap = new (std::nothrow) uint8_t[slotMapCapacity];
        if (!slotMap)
        {
            showSwapFileError.store(true);
            return false;
        }
    }
    slotSize = kTileBytes;
    std::memset(slotMap, 0, slotMapCapacity);
    slotCount.store(1);
    tempFileOpen.store(true);
    return true;
}

bool ITileManager::open_temp_file(bool)
{
    bool ok;
#pragma omp critical(gWorkingFile)
    ok = OpenTempFileLocked();
    return ok;
}

bool ITileManager::CloseTempFileLocked()
{
    if (!tempFileOpen.load())
        return true;
    io->Drain(); // the writes on their way reach the file first
    // Delete before closing: the lock guards the name until it is gone.
    bool deleted = swap->path.empty() || Platform::DeleteFile(swap->path) == noErr;
    swap->file.Close();
    swap->path.clear();
    tempFileOpen.store(false);
    slotCount.store(0);
    return deleted;
}

bool ITileManager::close_temp_file()
{
    bool ok;
#pragma omp critical(gWorkingFile)
    ok = CloseTempFileLocked();
    return ok;
}

void ITileManager::cleanupTiles()
{
    close_temp_file();
}

void ITileManager::DiscardSwapFile()
{
#pragma omp critical(gWorkingFile)
    {
        io->Drain();
        if (!swap->path.empty())
            Platform::DeleteFile(swap->path);
        swap->file.Close();
        swap->path.clear();
        tempFileOpen.store(false);
        slotCount.store(0);
    }
}

bool ITileManager::GrowSlotMapLocked(uint64_t target)
{
    if (target <= slotMapCapacity && slotMap)
        return true;
    uint64_t capacity = std::max(2 * slotMapCapacity, 3 * target / 2);
    auto* grown = new (std::nothrow) uint8_t[capacity]();
    if (!grown)
        return false;
    if (slotMap)
        std::memcpy(grown, slotMap, std::min(slotCount.load(), slotMapCapacity));
    delete[] slotMap;
    slotMap = grown;
    slotMapCapacity = capacity;
    return true;
}

bool ITileManager::allocate_tile_in_temp_file(ITileControl* cell)
{
    if (!cell)
        return false;
    for (int retries = 0;;)
    {
        bool found = false;
#pragma omp critical(gWorkingFile)
        {
            uint64_t count = std::min(slotCount.load(), slotMapCapacity);
            if (count >= 2 && slotMap)
                if (auto* hole = static_cast<uint8_t*>(std::memchr(slotMap + 1, 0, size_t(count - 1))))
                {
                    // The lowest free slot.
                    *hole = 1;
                    cell->swapOffset = uint64_t(hole - slotMap) * slotSize;
                    cell->SetFlags(kSlotInSwap);
                    found = true;
                }
        }
        if (found)
            return true;

        uint64_t target = slotCount.load() + kSwapGrowthSlots;
        bool gaveUp = false;
#pragma omp critical(gWorkingFile)
        {
            if (slotCount.load() >= target)
            {
                // Another thread grew the file meanwhile.
            }
            else if (!OpenTempFileLocked() || !GrowSlotMapLocked(target))
                gaveUp = true;
            else
            {
                uint64_t before = slotCount.load();
                slotCount.store(target);
                if (!TileServerController::resizeFile(target * slotSize))
                {
                    slotCount.store(before);
                    gaveUp = true;
                }
            }
        }
        if (!gaveUp)
            continue;
        // The host may free memory (its oldest undo step, whose slots come
        // free) — but not while this thread is choosing a tile to recycle,
        // where freeing databases would pull the pool from under it.
        RIPFreeMemoryCallback freeMemory = HostInfoStorage::pfnAppFreeMemCallback;
        if (!showSwapFileError.load() && freeMemory && !gHoldsTilesPool && retries++ < kFreeMemoryRetries &&
            freeMemory())
            continue;
        return false;
    }
}

void ITileManager::FreeSlotLocked(ITileControl* cell)
{
    if (!cell || !cell->HasFlags(kSlotInSwap))
        return;
    cell->ClearFlags(kSlotInSwap);
    if (slotSize > 0)
    {
        io->Forget(cell->swapOffset);
        TileServerController::killTile(cell->swapOffset);
        int64_t index = int64_t(cell->swapOffset) / int64_t(slotSize);
        if (index > 0 && uint64_t(index) < slotMapCapacity && slotMap)
            slotMap[index] = 0;
    }
    cell->swapOffset = 0;
}

void ITileManager::free_tile_in_temp_file(ITileControl* cell)
{
    if (!cell)
        return;
#pragma omp critical(gWorkingFile)
    FreeSlotLocked(cell);
}

bool ITileManager::expand_temp_file(int64_t n)
{
    if (n < 0)
        return true;
    bool ok = true;
#pragma omp critical(gWorkingFile)
    {
        uint64_t target = uint64_t(n) + 1;
        if (target > slotCount.load())
        {
            if (!OpenTempFileLocked() || !GrowSlotMapLocked(target))
                ok = false;
            else
            {
                uint64_t before = slotCount.load();
                slotCount.store(target);
                if (!TileServerController::resizeFile(target * slotSize))
                {
                    slotCount.store(before);
                    ok = false;
                }
            }
        }
    }
    return ok;
}

bool ITileManager::read_tile(ITile* t, int64_t offset, bool mayExchange, bool* unwritten)
{
    if (unwritten)
        *unwritten = false;
    if (offset <= 0 || !t || !t->pixels)
        return false;
    bool ok = false;
#pragma omp critical(gWorkingFile)
    {
        // Cells on their way to the file or read ahead are here already.
        ok = io->Serve(uint64_t(offset), &t->pixels, mayExchange, unwritten);
        if (!ok)
            ok = TileServerController::getTile(t->pixels, uint64_t(offset));
        if (!ok)
        {
            // The client says where the tile lies in the shared file, if anywhere.
            uint64_t where;
            std::memcpy(&where, t->pixels, sizeof where);
            if (where != ~uint64_t(0) && swap->file.IsOpen())
                ok = swap->file.ReadAt(t->pixels, kTileBytes, where) == noErr;
        }
    }
    if (!ok)
        diskError.store(true);
    return ok;
}

void ITileManager::ReadAhead(ITileControl* const* cells, int count)
{
    auto wanted = [](ITileControl* cell)
    {
        return (cell->flags.load(std::memory_order_acquire) & (kSlotInSwap | kSlotConstant | kSlotAliased)) ==
                   kSlotInSwap &&
               !cell->tile.load(std::memory_order_acquire);
    };
    // Mostly every cell is in memory: no section for nothing.
    if (std::none_of(cells, cells + count, wanted))
        return;
    TileIOQueue* queue = SwapQueue();
    if (!queue)
        return;
    uint64_t offsets[64];
    int n = 0;
#pragma omp critical(gWorkingFile)
    {
        for (int i = 0; i < count; ++i)
        {
            // A hint: the cell is looked at again when it is loaded.
            if (wanted(cells[i]))
                offsets[n++] = cells[i]->swapOffset;
            if (n == 64 || (i + 1 == count && n > 0))
            {
                queue->ReadAhead(offsets, n);
                n = 0;
            }
        }
    }
}
