#include "MarqueeEdges.h"

#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Workspace/DisplayNames.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <map>
#include <string>

uint8_t gMarqueeRendered = 0;

namespace
{
struct EdgeStore
{
    queue blocks;
    queue free_edges;
};
} // namespace

struct marquee_edge_block
{
    queue link; // in its store's block list
    int16_t used;
    EdgeStore* store;
    marquee_edge edges[kMarqueeEdgesPerBlock];
};

namespace MarqueeEdges
{
Ptr (*allocate)(Size bytes) = NewPtr;
}

namespace
{
constexpr short kOutOfMemoryAlert = 11;
constexpr int16_t kTraceTitle = 295;
constexpr int32_t kHalf = 0x8000;

// Stores live in map nodes, which never move, so their list heads stay put.
std::map<const canvas*, EdgeStore>& Stores()
{
    static std::map<const canvas*, EdgeStore> stores;
    return stores;
}

EdgeStore& StoreOf(const canvas* document)
{
    EdgeStore& store = Stores()[document];
    if (!store.blocks.next)
    {
        initqueue(&store.blocks);
        initqueue(&store.free_edges);
    }
    return store;
}

void SetUpList(queue* edges)
{
    if (!edges->next && !edges->prev)
        initqueue(edges);
}

marquee_edge* EdgeOf(queue* q)
{
    return reinterpret_cast<marquee_edge*>(q);
}

// Frees every block of the store; each record first leaves its list.
void FreeAll(EdgeStore& store)
{
    while (!emptyqueue(&store.blocks))
    {
        auto* block = reinterpret_cast<marquee_edge_block*>(store.blocks.next);
        remqueue(&block->link);
        for (marquee_edge& edge : block->edges)
            remqueue(&edge.link);
        DisposePtr(reinterpret_cast<Ptr>(block));
    }
}

bool NewBlock(EdgeStore& store)
{
    auto* block = reinterpret_cast<marquee_edge_block*>(MarqueeEdges::allocate(sizeof(marquee_edge_block)));
    if (!block)
        return false;
    block->used = 0;
    block->store = &store;
    insqueue(store.blocks.prev, &block->link);
    for (marquee_edge& edge : block->edges)
    {
        edge.block = block;
        edge.x1 = edge.y1 = edge.x2 = edge.y2 = 0;
        insqueue(store.free_edges.prev, &edge.link);
    }
    return true;
}

// A free record of the document's blocks, or null when memory ran out (then
// every block of the document is gone and the user is told).
marquee_edge* TakeEdge(const canvas* document)
{
    EdgeStore& store = StoreOf(document);
    if (emptyqueue(&store.free_edges))
        NewBlock(store);
    if (emptyqueue(&store.free_edges))
    {
        FreeAll(store);
        stop_alert(kOutOfMemoryAlert);
        return nullptr;
    }
    marquee_edge* edge = EdgeOf(store.free_edges.next);
    remqueue(&edge->link);
    ++edge->block->used;
    return edge;
}

// Cell points: the cell's top-left pixel centre (x0, y0) plus halves.
struct CellPoint
{
    int32_t dx, dy; // in halves of a pixel
};
constexpr CellPoint kMidTop{1, 0}, kMidLeft{0, 1}, kMidRight{2, 1}, kMidBottom{1, 2}, kCorner{1, 1};

struct CellEdge
{
    CellPoint from, to;
};
struct CellEdges
{
    int count;
    CellEdge edges[2];
};

// The pieces of the outline in a cell, by code; a code and its complement
// give the same pieces.
constexpr CellEdges kCellEdges[16] = {
    {0, {}},
    {2, {{kCorner, kMidRight}, {kCorner, kMidBottom}}},
    {2, {{kMidLeft, kCorner}, {kCorner, kMidBottom}}},
    {1, {{kMidLeft, kMidRight}}},
    {2, {{kMidTop, kCorner}, {kCorner, kMidRight}}},
    {1, {{kMidTop, kMidBottom}}},
    {2, {{kMidTop, kMidBottom}, {kMidLeft, kMidRight}}},
    {2, {{kMidTop, kCorner}, {kMidLeft, kCorner}}},
    {2, {{kMidTop, kCorner}, {kMidLeft, kCorner}}},
    {2, {{kMidTop, kMidBottom}, {kMidLeft, kMidRight}}},
    {1, {{kMidTop, kMidBottom}}},
    {2, {{kMidTop, kCorner}, {kCorner, kMidRight}}},
    {1, {{kMidLeft, kMidRight}}},
    {2, {{kMidLeft, kCorner}, {kCorner, kMidBottom}}},
    {2, {{kCorner, kMidRight}, {kCorner, kMidBottom}}},
    {0, {}},
};

bool Inside(uint32_t pixel)
{
    return (pixel >> 24) < 0x80;
}

std::string TraceTitle()
{
    TZkStringUTF8 text;
    GetIndexString(text, 1, kTraceTitle);
    return std::string(text.GetUTF8());
}

// The two row buffers of a trace, freed on every way out.
struct RowBuffers
{
    uint32_t* a = nullptr;
    uint32_t* b = nullptr;
    explicit RowBuffers(int width)
    {
        a = reinterpret_cast<uint32_t*>(NewPtr(Size(4) * Size(width)));
        b = a ? reinterpret_cast<uint32_t*>(NewPtr(Size(4) * Size(width))) : nullptr;
    }
    ~RowBuffers()
    {
        DisposePtr(reinterpret_cast<Ptr>(a));
        DisposePtr(reinterpret_cast<Ptr>(b));
    }
    bool ready() const { return a && b; }
};
} // namespace

bool add_edge(const canvas* document, int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y,
              queue* edges)
{
    if (!edges)
        return false;
    SetUpList(edges);
    if (!emptyqueue(edges) && from_y == to_y)
    {
        marquee_edge* last = EdgeOf(edges->prev);
        if (last->y1 == last->y2 && last->y2 == from_y && last->x2 == from_x)
        {
            last->x2 = to_x;
            return true;
        }
    }
    marquee_edge* edge = TakeEdge(document);
    if (!edge)
        return false;
    edge->x1 = from_x;
    edge->y1 = from_y;
    edge->x2 = to_x;
    edge->y2 = to_y;
    insqueue(edges->prev, &edge->link);
    return true;
}

bool do_sel_edges(const canvas* document, int16_t code, int32_t x, int32_t y, queue* edges)
{
    const CellEdges& cell = kCellEdges[code & 15];
    for (int i = 0; i < cell.count; ++i)
    {
        const CellEdge& e = cell.edges[i];
        if (!add_edge(document, x + e.from.dx * kHalf, y + e.from.dy * kHalf, x + e.to.dx * kHalf,
                      y + e.to.dy * kHalf, edges))
            return false;
    }
    return true;
}

Rect trace_marquee(const canvas* document, IPictureDatabase* db, const Rect* area, queue* edges)
{
    const Rect none{0, 0, 0, 0};
    if (!edges || !area || !db)
        return none;
    SetUpList(edges);
    const int top = area->top, left = area->left, bottom = area->bottom, right = area->right;
    if (bottom <= top || right <= left)
        return none;
    const int width = right - left;
    RowBuffers rows(width);
    if (!rows.ready())
        return none;
    uint32_t* above = rows.a;
    uint32_t* below = rows.b;

    // Bounds of the pixels whose mask byte is not 255.
    int found_top = bottom, found_left = right, found_bottom = 0, found_right = left;
    auto read_row = [&](int y, uint32_t* row)
    {
        // A row the database cannot give counts as unselected.
        if (!db->pb_get(short(y), short(left), short(width), row))
            std::fill_n(row, width, 0xFF000000u);
        for (int i = 0; i < width; ++i)
            if ((row[i] >> 24) != 0xFF)
            {
                found_top = std::min(found_top, y);
                found_bottom = std::max(found_bottom, y);
                found_left = std::min(found_left, left + i);
                found_right = std::max(found_right, left + i);
            }
    };
    auto in = [&](const uint32_t* row, int x) { return x >= left && x < right && Inside(row[x - left]); };
    auto cell = [&](int code, int x, int y)
    { return do_sel_edges(document, int16_t(code), (x << 16) - kHalf, (y << 16) - kHalf, edges); };

    wk_start(TraceTitle());
    bool ok = true;
    // The corner row above the first pixel row.
    read_row(top, above);
    for (int x = left; ok && x <= right; ++x)
        if (const int code = 2 * in(above, x - 1) + in(above, x))
            ok = cell(code, x, top);
    // Corner rows between two pixel rows.
    for (int y = top + 1; ok && y < bottom; ++y)
    {
        read_row(y, below);
        for (int x = left; ok && x <= right; ++x)
        {
            const int code = 8 * in(above, x - 1) + 4 * in(above, x) + 2 * in(below, x - 1) + in(below, x);
            if (code != 0 && code != 15)
                ok = cell(code, x, y);
        }
        wk_fraction(Fixed((int64_t(y - top) << 16) / (bottom - top)), true);
        std::swap(above, below);
    }
    // The corner row below the last pixel row.
    for (int x = left; ok && x <= right; ++x)
        if (const int code = 8 * in(above, x - 1) + 4 * in(above, x))
            ok = cell(code, x, bottom);
    wk_done();
    if (!ok)
        return none;
    gMarqueeRendered = 0;
    if (found_top > found_bottom)
        return none;
    Rect bounds{int16_t(found_top), int16_t(found_left), int16_t(found_bottom), int16_t(found_right)};
    if (bounds.bottom < bottom)
        ++bounds.bottom;
    if (bounds.right < right)
        ++bounds.right;
    return bounds;
}

void invalidate_marquee(const Rect*, queue* edges)
{
    if (!edges)
        return;
    if (!edges->next && !edges->prev)
    {
        initqueue(edges);
        return;
    }
    while (!emptyqueue(edges))
    {
        marquee_edge* edge = EdgeOf(edges->next);
        remqueue(&edge->link);
        // Back to the blocks it came from, whichever document is current.
        marquee_edge_block* block = edge->block;
        EdgeStore& store = *block->store;
        insqueue(store.free_edges.prev, &edge->link);
        if (--block->used == 0)
        {
            remqueue(&block->link);
            for (marquee_edge& e : block->edges)
                remqueue(&e.link);
            DisposePtr(reinterpret_cast<Ptr>(block));
        }
    }
}

void inval_marquee_bits()
{
    gMarqueeRendered = 0;
}

namespace MarqueeEdges
{
void SetUp(const canvas* document)
{
    if (document)
        StoreOf(document);
}

bool FreeBlocks(const canvas* document)
{
    if (!document)
        return false;
    auto found = Stores().find(document);
    if (found == Stores().end())
        return true;
    FreeAll(found->second);
    Stores().erase(found);
    return true;
}

int BlockCount(const canvas* document)
{
    auto found = Stores().find(document);
    return found == Stores().end() ? 0 : countqueue(&found->second.blocks);
}

int FreeCount(const canvas* document)
{
    auto found = Stores().find(document);
    return found == Stores().end() ? 0 : countqueue(&found->second.free_edges);
}
} // namespace MarqueeEdges
