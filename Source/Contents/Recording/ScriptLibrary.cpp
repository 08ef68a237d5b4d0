#include "ScriptLibrary.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

namespace Halvane::Tavrin::Content
{

namespace
{
// Every item by its number; null where no item holds the number.
std::vector<Script*>& ItemsByNumber()
{
    static std::vector<Script*> items(1, nullptr);
    return items;
}

std::vector<std::unique_ptr<ScriptLibrary>>& OpenedLibraries()
{
    static std::vector<std::unique_ptr<ScriptLibrary>> libraries;
    return libraries;
}

ScriptLibrary* gCurrent = nullptr;

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

uint32_t NowSince1904Local()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return uint32_t(int64_t(now) + local.tm_gmtoff + kSecondsFrom1904To1970);
}

bool SamePascal(const unsigned char* a, const unsigned char* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}
} // namespace

short Script::GetScriptNo(bool) const
{
    return number;
}

bool Script::IsRecording() const
{
    return (flags & kScriptBeingRecorded) != 0;
}

void Script::SetScriptName(const unsigned char* name)
{
    unsigned n = std::min<unsigned>(name ? name[0] : 0, 31);
    std::memset(header.name, 0, sizeof header.name);
    header.name[0] = uint8_t(n);
    if (n)
        std::memcpy(header.name + 1, name + 1, n);
    key.assign(reinterpret_cast<const char*>(header.name + 1), n);
}

ScriptLibrary::ScriptLibrary(std::string libraryKey) : key(std::move(libraryKey)) {}

ScriptLibrary::~ScriptLibrary()
{
    for (Script* s : items)
    {
        ItemsByNumber()[size_t(s->number)] = nullptr;
        delete s;
    }
    if (gCurrent == this)
        gCurrent = nullptr;
}

ScriptLibrary* ScriptLibrary::Current()
{
    return gCurrent;
}

void ScriptLibrary::SetCurrent(ScriptLibrary* library)
{
    gCurrent = library;
}

ScriptLibrary* ScriptLibrary::Open(const std::string& libraryKey)
{
    for (auto& l : OpenedLibraries())
        if (l->key == libraryKey)
            return l.get();
    OpenedLibraries().push_back(std::make_unique<ScriptLibrary>(libraryKey));
    return OpenedLibraries().back().get();
}

void ScriptLibrary::CloseAll()
{
    OpenedLibraries().clear();
}

Script* ScriptLibrary::GetItemByScriptNo(short scriptNo)
{
    auto& all = ItemsByNumber();
    if (scriptNo <= 0 || size_t(scriptNo) >= all.size())
        return nullptr;
    return all[size_t(scriptNo)];
}

Script* ScriptLibrary::Find(short scriptNo) const
{
    Script* s = GetItemByScriptNo(scriptNo);
    return s && s->library == this ? s : nullptr;
}

short ScriptLibrary::MakeNewScriptHeader()
{
    auto& all = ItemsByNumber();
    size_t number = 1;
    while (number < all.size() && all[number])
        ++number;
    if (number > size_t(INT16_MAX))
        return -1;
    auto* s = new (std::nothrow) Script;
    if (!s)
        return -1;
    s->library = this;
    s->number = short(number);
    s->timestamp = NowSince1904Local();
    s->slots.resize(1);
    if (number == all.size())
        all.push_back(s);
    else
        all[number] = s;
    items.push_back(s);
    return short(number);
}

bool ScriptLibrary::GetScriptHeader(short scriptNo, ScriptHeader& header) const
{
    Script* s = Find(scriptNo);
    if (!s)
        return false;
    header = s->header;
    return true;
}

bool ScriptLibrary::PutScriptHeader(short scriptNo, const ScriptHeader& header)
{
    Script* s = Find(scriptNo);
    if (!s)
        return false;
    s->header = header;
    s->key.assign(reinterpret_cast<const char*>(header.name + 1), std::min<unsigned>(header.name[0], 31));
    return true;
}

bool ScriptLibrary::GetDataMapEntry(short scriptNo, short entry, DataMapEntry& out) const
{
    Script* s = Find(scriptNo);
    if (!s || entry <= 0 || size_t(entry) >= s->slots.size() || !s->slots[size_t(entry)].used)
        return false;
    out = s->slots[size_t(entry)].entry;
    return true;
}

bool ScriptLibrary::PutDataMapEntry(short scriptNo, short entry, const DataMapEntry& in)
{
    Script* s = Find(scriptNo);
    if (!s || entry <= 0 || size_t(entry) >= s->slots.size() || !s->slots[size_t(entry)].used)
        return false;
    s->slots[size_t(entry)].entry = in;
    return true;
}

void ScriptLibrary::FreeDataMapEntry(short scriptNo, short entry)
{
    Script* s = Find(scriptNo);
    if (!s || entry <= 0 || size_t(entry) >= s->slots.size())
        return;
    auto& slot = s->slots[size_t(entry)];
    slot.used = false;
    slot.entry = DataMapEntry();
    slot.page.reset();
    while (s->slots.size() > 1 && !s->slots.back().used)
        s->slots.pop_back();
}

short ScriptLibrary::GetNewScriptPage(short scriptNo)
{
    Script* s = Find(scriptNo);
    if (!s)
        return 0;
    size_t n = 1;
    while (n < s->slots.size() && s->slots[n].used)
        ++n;
    if (n > size_t(kMaxScriptPages))
        return 0;
    std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[kScriptPageSize]());
    if (!page)
        return 0;
    if (n == s->slots.size())
        s->slots.emplace_back();
    auto& slot = s->slots[n];
    slot.used = true;
    slot.page = std::move(page);
    slot.entry = DataMapEntry{0, short(n)};
    ScriptHeader& h = s->header;
    if (h.last_entry > 0 && size_t(h.last_entry) < s->slots.size() && s->slots[size_t(h.last_entry)].used)
        s->slots[size_t(h.last_entry)].entry.next = short(n);
    else
        h.first_entry = short(n);
    h.last_entry = short(n);
    return short(n);
}

void ScriptLibrary::FreeScriptPage(short scriptNo, short page)
{
    Script* s = Find(scriptNo);
    if (!s || page <= 0 || size_t(page) >= s->slots.size())
        return;
    s->slots[size_t(page)].page.reset();
}

bool ScriptLibrary::LoadScriptPage(short scriptNo, short page, void* buffer) const
{
    Script* s = Find(scriptNo);
    if (!s || page <= 0 || size_t(page) >= s->slots.size() || !s->slots[size_t(page)].used)
        return false;
    const auto& stored = s->slots[size_t(page)].page;
    if (stored)
        std::memcpy(buffer, stored.get(), kScriptPageSize);
    else
        std::memset(buffer, 0, kScriptPageSize);
    return true;
}

bool ScriptLibrary::SaveScriptPage(short scriptNo, short page, const void* buffer)
{
    Script* s = Find(scriptNo);
    if (!s || page <= 0 || size_t(page) >= s->slots.size() || !s->slots[size_t(page)].used)
        return false;
    auto& stored = s->slots[size_t(page)].page;
    if (!stored)
    {
        stored.reset(new (std::nothrow) uint8_t[kScriptPageSize]);
        if (!stored)
            return false;
    }
    std::memcpy(stored.get(), buffer, kScriptPageSize);
    return true;
}

uint16_t ScriptLibrary::GetScriptFlags(short scriptNo) const
{
    Script* s = Find(scriptNo);
    return s ? s->flags : 0;
}

void ScriptLibrary::SetScriptFlags(short scriptNo, uint16_t bits)
{
    if (Script* s = Find(scriptNo))
        s->flags |= bits;
}

void ScriptLibrary::ClearScriptFlags(short scriptNo, uint16_t bits)
{
    if (Script* s = Find(scriptNo))
        s->flags &= uint16_t(~bits);
}

uint32_t ScriptLibrary::GetScriptTimestamp(short scriptNo) const
{
    Script* s = Find(scriptNo);
    return s ? s->timestamp : 0;
}

int32_t ScriptLibrary::GetScriptSize(short scriptNo) const
{
    Script* s = Find(scriptNo);
    return s ? s->header.size : 0;
}

bool ScriptLibrary::SetScriptSize(short scriptNo, int32_t size)
{
    Script* s = Find(scriptNo);
    if (!s)
        return false;
    s->header.size = size;
    return true;
}

bool ScriptLibrary::GetScriptInfo(short scriptNo, unsigned char* name, bool& hasThumbnail,
                                  bool& visible) const
{
    Script* s = Find(scriptNo);
    if (!s)
        return false;
    if (name)
        std::memcpy(name, s->header.name, size_t(s->header.name[0]) + 1);
    hasThumbnail = !s->thumbnail.empty();
    visible = (s->flags & kScriptBackgroundRecording) == 0;
    return true;
}

bool ScriptLibrary::LoadScriptThumbnail(short scriptNo, void* block) const
{
    Script* s = Find(scriptNo);
    if (!s || s->thumbnail.empty() || !block)
        return false;
    auto* out = static_cast<uint8_t*>(block);
    const uint8_t side[4] = {0, 0, 0, 64};
    std::memcpy(out, side, 4);
    std::memcpy(out + 4, side, 4);
    std::memcpy(out + 8, s->thumbnail.data(), s->thumbnail.size() * 4);
    return true;
}

namespace
{
Script::ThumbnailSource gThumbnailSource = nullptr;
}

void Script::SetThumbnailSource(ThumbnailSource source)
{
    gThumbnailSource = source;
}

bool Script::CaptureThumbnail()
{
    std::vector<uint32_t> pixels(64 * 64);
    if (!gThumbnailSource || !gThumbnailSource(pixels.data()))
        return false;
    thumbnail = std::move(pixels);
    return true;
}

bool ScriptLibrary::SetScriptName(short scriptNo, const unsigned char* name)
{
    Script* s = Find(scriptNo);
    if (!s)
        return false;
    s->SetScriptName(name);
    return true;
}

bool ScriptLibrary::DeleteScript(short scriptNo)
{
    Script* s = Find(scriptNo);
    if (!s || s->IsRecording())
        return false;
    items.erase(std::find(items.begin(), items.end(), s));
    ItemsByNumber()[size_t(scriptNo)] = nullptr;
    delete s;
    return true;
}

short ScriptLibrary::LookupNamedScript(const unsigned char* name) const
{
    if (!name)
        return -1;
    for (Script* s : items)
        if (SamePascal(s->header.name, name))
            return s->number;
    return -1;
}

int ScriptLibrary::GetNumberScripts() const
{
    return int(items.size());
}

Script* ScriptLibrary::GetNthItem(int index) const
{
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

int ScriptLibrary::CountScriptPages(short scriptNo) const
{
    Script* s = Find(scriptNo);
    if (!s)
        return 0;
    return int(std::count_if(s->slots.begin(), s->slots.end(), [](const Script::Slot& x) { return x.used; }));
}

namespace
{
ScriptLibrary* LibraryOf(short scriptNo)
{
    Script* s = ScriptLibrary::GetItemByScriptNo(scriptNo);
    return s ? s->GetLibrary() : nullptr;
}
} // namespace

bool DeleteScript(short scriptNo)
{
    ScriptLibrary* l = LibraryOf(scriptNo);
    return l && l->DeleteScript(scriptNo);
}

uint16_t GetScriptFlags(short scriptNo)
{
    ScriptLibrary* l = LibraryOf(scriptNo);
    return l ? l->GetScriptFlags(scriptNo) : 0;
}

void SetScriptFlags(short scriptNo, uint16_t bits)
{
    if (ScriptLibrary* l = LibraryOf(scriptNo))
        l->SetScriptFlags(scriptNo, bits);
}

void ClearScriptFlags(short scriptNo, uint16_t bits)
{
    if (ScriptLibrary* l = LibraryOf(scriptNo))
        l->ClearScriptFlags(scriptNo, bits);
}

uint32_t GetScriptTimestamp(short scriptNo)
{
    ScriptLibrary* l = LibraryOf(scriptNo);
    return l ? l->GetScriptTimestamp(scriptNo) : 0;
}

bool SetScriptName(short scriptNo, const unsigned char* name)
{
    ScriptLibrary* l = LibraryOf(scriptNo);
    return l && l->SetScriptName(scriptNo, name);
}

short LookupNamedScript(const unsigned char* name)
{
    ScriptLibrary* l = ScriptLibrary::Current();
    return l ? l->LookupNamedScript(name) : -1;
}

} // namespace Halvane::Tavrin::Content
