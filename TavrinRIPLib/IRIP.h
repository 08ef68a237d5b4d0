// The raster-core object: the one entry through which the application
// reaches picture databases, the tile manager, the random tables, the
// host's callbacks and the per-thread compositing state.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <atomic>
#include <cstdint>

class IPictureDatabase;
class ITileManager;
class ITile;
struct FSRef;
namespace RIP
{
class RRandomData;
}

enum tile_data_type : uint8_t;

// A compositing kernel: blends count source cells into the destination run.
typedef void (*RIPCombineProc)(uint32_t* destination, uint32_t* source, int16_t count);
// The per-thread coordinate hook (only the dissolve kernels set one).
typedef void (*RIPCombineCoordsProc)(int32_t x, int32_t y);
// A tile-to-view transfer routine.
typedef void (*RIPTileToViewProc)(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                  uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                  Rect* area);

typedef bool (*RIPFreeMemoryCallback)();
typedef void (*RIPStopAlertCallback)(short code);
typedef void (*RIPGivenFSRefCallback)(const FSRef* file, char* path);

// The numbers of the memory-information dialog.
struct RIPInfo
{
    int32_t tileCount;
    int32_t lockedTiles;
    int32_t freeUnlockedTiles;
};

// What the host fills in; read by the tile manager, the swap file and the
// tile-server client.
struct HostInfoStorage
{
    static int16_t* absorption_table;
    static uint8_t* density_table;
    static RIPFreeMemoryCallback pfnAppFreeMemCallback;
    static RIPStopAlertCallback pfnAppStopAlertCallback;
    static RIPGivenFSRefCallback pfnAppGivenFSRefReturnUnicodeChar;
    static uint32_t gSystemReservedMemory;
    static bool gTileServerIPCMemSwapPossible;
    static bool gTileServerIPCMemSwapOn;
    static char tempFileLocation[1024];
};

// Start-up, in this order: the host's callbacks, SetTempFileName,
// SetSystemPreferences, init (which also lets the allocators below reach the
// tile manager), then SetPhysicalMemoryUsage, which sizes the tile budget and
// chooses the tile client once. The swap file lives in the user's cache
// folder ($XDG_CACHE_HOME/Tavrin) unless SetSystemPreferences names another
// volume; RIP_terminate deletes it.
class IRIP
{
public:
    bool init();

    // Each setter stores the host's function and returns it.
    RIPStopAlertCallback SetReportRipErrorCallback(RIPStopAlertCallback callback);
    RIPFreeMemoryCallback SetFreeMemoryRequestCallback(RIPFreeMemoryCallback callback);
    RIPGivenFSRefCallback SetGivenFSRefReturnUnicodeCharCallback(RIPGivenFSRefCallback callback);
    void SetAbsorbtionDensityTables(short* absorption, unsigned char* density);
    void SetSystemPreferences(const char* volume);
    uint32_t GetSystemReservedMemory();
    bool IsTileServerMemorySwapPossible();
    bool IsTileServerMemorySwapOn();
    void SetTileServerToMemorySwap(bool on);
    void SetPhysicalMemoryUsage(int percent);
    void SetTempFileName(const HFSUniStr255& name);
    uint64_t GetTotalMemForApp();
    RIPInfo GetRIPInfo();
    ITileManager* GetTileManager();
    RIP::RRandomData* GetRandomData();
    // A new database whatever its set-up reports (a failed one is not valid);
    // the caller ends it with dispose_database.
    IPictureDatabase* CreatePictureDatabase(short width, short height, unsigned value, tile_data_type type,
                                            double low, double high);
    IPictureDatabase* CreatePictureDatabase(short width, short height, IPictureDatabase* source);

    // Per-thread compositing state: one entry per OpenMP thread.
    static void InitializeFloatCombine();
    static void FinalizeFloatCombine();
    static void SetFloatCombineOpacity(uint16_t opacity);
    static uint16_t GetFloatCombineOpacity();
    static void SetFloatCombineProc(RIPCombineProc proc);
    static RIPCombineProc GetFloatCombineProc();
    // Hands the document position of the next run to the selected entries'
    // coordinate hooks (only dissolve has one; its position is the calling
    // thread's own).
    static void SetCombineCoordinates(int x, int y);
    // Whether the calling thread's selected kernel takes a position (a run
    // need not hand one over otherwise).
    static bool CombineTakesCoordinates();
    // Puts the calling thread's dissolve position back to (1, 1).
    static void ResetDissolveSeed();
    static void float_combine_setup(uint16_t opacity, bool viewMask, int16_t method, bool sourceMask,
                                    bool invertSourceMask, bool destinationMask, bool invertDestinationMask,
                                    bool alphaComposite, bool suppressViewMask);
    static void float_combine_setup_shapes(uint16_t opacity, int16_t method);

    static RIPTileToViewProc get_view_tracing(int16_t level);

    static RIPCombineProc* float_combine_proc;
    static uint16_t* float_combine_opacity;
    static RIPCombineCoordsProc* set_combine_coords;
};

IRIP* RIP_instance();
// Ends the raster core: deletes the swap file, frees the per-thread arrays,
// ends the tile client and deletes the tile manager with its tiles.
void RIP_terminate();

// Set when the swap file cannot be created or opened; cleared when reported
// (stop alert 603).
extern std::atomic<bool> showSwapFileError;

// Points the view transfer tables at their block and makes them identities
// (RIPViewTransfer.h); init calls it.
bool RIP_setup_transfer_tables();
