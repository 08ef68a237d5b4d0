// The current script library as the recorder and the paged store see it: a
// library of script items kept in memory, each item a script header, a data
// map and 65,536-byte pages, reached by script number. Item databases on disk
// come later; everything here is what a recording and its playback need.
//
// A script number names one item in any library (numbers are handed out by
// the process, from 1). In an item, data-map entry n names page n; entry and
// page numbers run from 1 to 32,767, 0 meaning none.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Content
{

constexpr int32_t kScriptPageSize = 65536;
// The highest entry and page number a 16-bit index can hold.
constexpr int16_t kMaxScriptPages = 32767;

// Script flag bits.
constexpr uint16_t kScriptBackgroundRecording = 0x0001;
constexpr uint16_t kScriptBeingRecorded = 0x0100;

struct ScriptHeader
{
    unsigned char name[32] = {}; // Pascal string, at most 31 characters
    int16_t first_entry = 0;
    int16_t last_entry = 0;
    int32_t size = 0; // bytes recorded
};

struct DataMapEntry
{
    int16_t next = 0; // 0: none
    int16_t page = 0;
};

class ScriptLibrary;

class Script
{
public:
    short GetScriptNo(bool unused = false) const;
    bool IsRecording() const;
    // Stores the Pascal name cut to 31 characters; it is also the item's key.
    void SetScriptName(const unsigned char* name);
    const std::string& GetKey() const { return key; }
    ScriptLibrary* GetLibrary() const { return library; }
    // Takes the current document's thumbnail as the item's icon (through
    // the installed thumbnail source); false when there is none to take.
    bool CaptureThumbnail();

    // 64 x 64 32-bit pixels of the current document's thumbnail into
    // pixels; installed by the document side, none: no thumbnail to take.
    typedef bool (*ThumbnailSource)(uint32_t* pixels);
    static void SetThumbnailSource(ThumbnailSource source);

private:
    friend class ScriptLibrary;
    struct Slot
    {
        DataMapEntry entry;
        bool used = false;
        std::unique_ptr<uint8_t[]> page; // kScriptPageSize bytes while used
    };

    ScriptLibrary* library = nullptr;
    short number = 0;
    uint16_t flags = 0;
    uint32_t timestamp = 0;
    ScriptHeader header;
    std::string key;
    std::vector<Slot> slots;         // index = entry and page number; slot 0 unused
    std::vector<uint32_t> thumbnail; // empty, or 64 x 64 pixels
};

// A loaded thumbnail: an 8-byte header (64 and 64 as big-endian 32-bit
// values), then the pixels.
constexpr int32_t kScriptThumbnailBlockBytes = 16392;

class ScriptLibrary
{
public:
    explicit ScriptLibrary(std::string key);
    ~ScriptLibrary();
    ScriptLibrary(const ScriptLibrary&) = delete;
    ScriptLibrary& operator=(const ScriptLibrary&) = delete;

    // The current script library, or null.
    static ScriptLibrary* Current();
    static void SetCurrent(ScriptLibrary* library);
    // Opens or finds the library with that key (kept until CloseAll).
    static ScriptLibrary* Open(const std::string& key);
    // Frees every library opened by key; the current one is cleared when it
    // was one of them.
    static void CloseAll();
    // The item of that number in any library, or null.
    static Script* GetItemByScriptNo(short scriptNo);

    const std::string& GetKey() const { return key; }

    // A new item with an empty header and the current time; its number, or
    // -1 when no number is left.
    short MakeNewScriptHeader();
    bool GetScriptHeader(short scriptNo, ScriptHeader& header) const;
    bool PutScriptHeader(short scriptNo, const ScriptHeader& header);
    // False when the script or the entry does not exist.
    bool GetDataMapEntry(short scriptNo, short entry, DataMapEntry& out) const;
    bool PutDataMapEntry(short scriptNo, short entry, const DataMapEntry& in);
    void FreeDataMapEntry(short scriptNo, short entry);
    // Appends a zeroed page and its entry after the last entry and links it;
    // the new page number, or 0 when the script has no number left or the
    // page cannot be allocated.
    short GetNewScriptPage(short scriptNo);
    // Releases the page's memory (the entry stays until FreeDataMapEntry).
    void FreeScriptPage(short scriptNo, short page);
    bool LoadScriptPage(short scriptNo, short page, void* buffer) const;
    bool SaveScriptPage(short scriptNo, short page, const void* buffer);

    uint16_t GetScriptFlags(short scriptNo) const;
    void SetScriptFlags(short scriptNo, uint16_t bits);
    void ClearScriptFlags(short scriptNo, uint16_t bits);
    // Seconds since 1 January 1904, local time.
    uint32_t GetScriptTimestamp(short scriptNo) const;
    int32_t GetScriptSize(short scriptNo) const;
    // The size field of the header alone (a recording's appends set it).
    bool SetScriptSize(short scriptNo, int32_t size);
    // False when the script has no header (does not exist).
    bool GetScriptInfo(short scriptNo, unsigned char* name, bool& hasThumbnail, bool& visible) const;
    // The script's thumbnail into a block of kScriptThumbnailBlockBytes;
    // false when it has none.
    bool LoadScriptThumbnail(short scriptNo, void* block) const;
    bool SetScriptName(short scriptNo, const unsigned char* name);
    // Removes the script unless it is being recorded; true when removed.
    bool DeleteScript(short scriptNo);
    // The number of the script with that Pascal name, or -1.
    short LookupNamedScript(const unsigned char* name) const;

    int GetNumberScripts() const;
    Script* GetNthItem(int index) const;
    // Pages in use by the script (tests and diagnostics).
    int CountScriptPages(short scriptNo) const;

private:
    Script* Find(short scriptNo) const;

    std::string key;
    std::vector<Script*> items; // in creation order
};

// The same operations on the script of that number, whichever library holds
// it.
bool DeleteScript(short scriptNo);
uint16_t GetScriptFlags(short scriptNo);
void SetScriptFlags(short scriptNo, uint16_t bits);
void ClearScriptFlags(short scriptNo, uint16_t bits);
uint32_t GetScriptTimestamp(short scriptNo);
bool SetScriptName(short scriptNo, const unsigned char* name);
// In the current library; -1 when there is none or no such script.
short LookupNamedScript(const unsigned char* name);

} // namespace Halvane::Tavrin::Content
