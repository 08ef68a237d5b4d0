#include "RiffBlock.h"

#include "ByteSwap.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

namespace
{
void PutFloatBE(uint8_t* p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutBE32(p, bits);
}

float GetFloatBE(const uint8_t* p)
{
    const uint32_t bits = GetBE32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

int64_t Position(RIFF_IO_Block* block)
{
    return block->stream->tellg() - block->base;
}

// Pads the stream to an even offset from the block's base.
void Align(RIFF_IO_Block* block)
{
    if (Position(block) & 1)
    {
        const uint8_t zero = 0;
        block->stream->write(&zero, 1);
    }
}

bool ThirtyTwoBit(int16_t pixel_type)
{
    return pixel_type == 5 || pixel_type == 7 || pixel_type == 9;
}
} // namespace

void PackRiffHeader(const RIFF_Header& h, uint8_t b[kRiffHeaderBytes])
{
    std::memset(b, 0, kRiffHeaderBytes);
    PutBE32(b + 0, uint32_t(h.version));
    PutBE16(b + 4, uint16_t(h.height));
    PutBE16(b + 6, uint16_t(h.width));
    PutBE16(b + 8, h.flags);
    PutBE16(b + 10, uint16_t(h.pixel_type));
    PutBE16(b + 12, uint16_t(h.levels));
    for (int i = 0; i < 3; ++i)
        PutBE32(b + 14 + 4 * i, uint32_t(h.chunk_offset[i]));
    PutBE32(b + 26, uint32_t(h.chunk_table_offset));
    PutBE16(b + 30, uint16_t(h.resolution_high));
    PutBE16(b + 32, h.resolution_low);
    PutBE16(b + 34, uint16_t(h.dictionary_count));
    PutBE16(b + 36, uint16_t(h.top));
    PutBE16(b + 38, uint16_t(h.left));
    PutFloatBE(b + 40, h.option);
    for (int i = 0; i < 4; ++i)
        PutBE16(b + 44 + 2 * i, uint16_t(h.wet_rect[i]));
    PutBE32(b + 52, uint32_t(h.resource_offset));
    PutBE32(b + 56, uint32_t(h.next_block));
    PutBE32(b + 60, uint32_t(h.feather));
}

void UnpackRiffHeader(const uint8_t b[kRiffHeaderBytes], RIFF_Header& h)
{
    h.version = int32_t(GetBE32(b + 0));
    h.height = int16_t(GetBE16(b + 4));
    h.width = int16_t(GetBE16(b + 6));
    h.flags = GetBE16(b + 8);
    h.pixel_type = int16_t(GetBE16(b + 10));
    h.levels = int16_t(GetBE16(b + 12));
    for (int i = 0; i < 3; ++i)
        h.chunk_offset[i] = int32_t(GetBE32(b + 14 + 4 * i));
    h.chunk_table_offset = int32_t(GetBE32(b + 26));
    h.resolution_high = int16_t(GetBE16(b + 30));
    h.resolution_low = GetBE16(b + 32);
    h.dictionary_count = int16_t(GetBE16(b + 34));
    h.top = int16_t(GetBE16(b + 36));
    h.left = int16_t(GetBE16(b + 38));
    h.option = GetFloatBE(b + 40);
    for (int i = 0; i < 4; ++i)
        h.wet_rect[i] = int16_t(GetBE16(b + 44 + 2 * i));
    h.resource_offset = int32_t(GetBE32(b + 52));
    h.next_block = int32_t(GetBE32(b + 56));
    h.feather = int32_t(GetBE32(b + 60));
}

int32_t riff_row_size(int16_t pixel_type, int16_t width)
{
    return ThirtyTwoBit(pixel_type) ? int32_t(width) * 4 : int32_t(width);
}

int32_t riff_max_coded(int32_t row_size)
{
    return (row_size + 4) & ~1;
}

HuffNode h_tree[kHuffNodes];
dictent dictionary[kMaxDictionary];

namespace
{
constexpr std::array<dictent, kDefaultDictionaryEntries> MakeDefaultDictionary()
{
    std::array<dictent, kDefaultDictionaryEntries> d{};
    for (int k = 0; k < kDefaultDictionaryEntries; ++k)
    {
        if (k < 127)
            d[size_t(k)] = dictent{int16_t(2 * k + 1), int16_t(2 * k + 2)};
        else
            d[size_t(k)] = dictent{int16_t(0x8000 | (2 * (k - 127))), int16_t(0x8000 | (2 * (k - 127) + 1))};
    }
    return d;
}
constexpr std::array<dictent, kDefaultDictionaryEntries> kDefaultDictionary = MakeDefaultDictionary();

bool IsLeaf(int16_t field)
{
    return (uint16_t(field) & 0x8000) != 0;
}

// The byte form of a row: 32-bit pixels split into four planes, the top
// byte first; other rows as they are.
void ByteForm(const void* pixels, int16_t pixel_type, int32_t width, uint8_t* out)
{
    if (ThirtyTwoBit(pixel_type))
    {
        const auto* in = static_cast<const uint32_t*>(pixels);
        uint8_t* p0 = out;
        uint8_t* p1 = out + width;
        uint8_t* p2 = out + 2 * width;
        uint8_t* p3 = out + 3 * width;
        for (int32_t i = 0; i < width; ++i)
        {
            const uint32_t v = in[i];
            p0[i] = uint8_t(v >> 24);
            p1[i] = uint8_t(v >> 16);
            p2[i] = uint8_t(v >> 8);
            p3[i] = uint8_t(v);
        }
    }
    else
        std::memcpy(out, pixels, size_t(width));
}

// Horizontal then vertical prediction of block->current into
// block->predicted: d[i] = b[i] - b[i-1]; p[i] = d[i] - d_prev[i] (mod 256);
// the first row of a chunk keeps its differences.
void Predict(RIFF_IO_Block* block, int32_t size)
{
    const uint8_t* b = block->current.data();
    uint8_t* d = block->differences.data();
    uint8_t* p = block->predicted.data();
    d[0] = b[0];
    for (int32_t i = 1; i < size; ++i)
        d[i] = uint8_t(b[i] - b[i - 1]);
    if (block->row == 0)
        std::memcpy(p, d, size_t(size));
    else
    {
        const uint8_t* prev = block->previous.data();
        for (int32_t i = 0; i < size; ++i)
            p[i] = uint8_t(d[i] - prev[i]);
    }
    block->differences.swap(block->previous);
}

void PutRowHeader(uint8_t* out, uint8_t method, uint8_t first, uint32_t length)
{
    out[0] = method;
    out[1] = first;
    PutBE16(out + 2, uint16_t(std::min<uint32_t>(length, 0xFFFF)));
}

// Depths of a built tree: children always have lower indices than their
// parent, so one pass downwards from the root sets them all.
int MaxDepth(int16_t root)
{
    uint8_t depth[kHuffNodes] = {};
    int deepest = 0;
    for (int n = root; n >= 256; --n)
    {
        const HuffNode& node = h_tree[n];
        if (node.flags & kHuffLeaf)
            continue;
        for (int16_t c : {node.child0, node.child1})
            if (c >= 0)
            {
                depth[c] = uint8_t(std::min(255, depth[n] + 1));
                deepest = std::max<int>(deepest, depth[c]);
            }
    }
    return deepest;
}

int16_t BuildTree(const int32_t counts[256])
{
    for (int i = 0; i < 256; ++i)
    {
        HuffNode& leaf = h_tree[i];
        leaf = HuffNode{};
        leaf.symbol = uint8_t(i);
        leaf.flags = kHuffLeaf;
        leaf.count = counts[i];
        if (counts[i] == 0)
            leaf.flags |= kHuffTaken | kHuffUnseen;
    }
    int next = 256;
    const auto pick = [&]() -> int
    {
        int best = -1;
        for (int n = 0; n < next; ++n)
            if (!(h_tree[n].flags & kHuffTaken) && (best < 0 || h_tree[n].count < h_tree[best].count))
                best = n;
        if (best >= 0)
            h_tree[best].flags |= kHuffTaken;
        return best;
    };
    for (;;)
    {
        const int first = pick();
        const int second = pick();
        if (second < 0)
            return int16_t(first);
        HuffNode& node = h_tree[next];
        node = HuffNode{};
        node.count =
            int32_t(std::min<int64_t>(int64_t(h_tree[first].count) + h_tree[second].count, INT32_MAX));
        node.child0 = int16_t(first);
        node.child1 = int16_t(second);
        ++next;
    }
}
} // namespace

const dictent* riff_default_dictionary()
{
    return kDefaultDictionary.data();
}

bool riff_init()
{
    // The shared storage is static; nothing can fail here.
    std::memset(static_cast<void*>(h_tree), 0, sizeof h_tree);
    std::memset(static_cast<void*>(dictionary), 0, sizeof dictionary);
    return true;
}

int16_t h_build(const int32_t counts[256])
{
    int32_t c[256];
    std::memcpy(c, counts, sizeof c);
    for (int i = 0; i < 2; ++i)
        if (c[i] <= 0)
            c[i] = 1;
    for (int i = 2; i < 256; ++i)
        c[i] = std::max(c[i], 0);
    for (;;)
    {
        const int16_t root = BuildTree(c);
        if (MaxDepth(root) <= kMaxCodeLength)
            return root;
        // Too deep for five bits: flatten the counts and build again.
        for (int32_t& count : c)
            if (count > 0)
                count = (count + 1) / 2;
    }
}

int64_t h_bitassign(int16_t root)
{
    struct Item
    {
        int16_t node;
        uint8_t depth;
        uint32_t code;
    };
    Item stack[kMaxCodeLength + 2];
    int top = 0;
    stack[top++] = {root, 0, 0};
    int64_t bits = 0;
    while (top > 0)
    {
        const Item it = stack[--top];
        HuffNode& node = h_tree[it.node];
        node.code = it.code;
        node.flags = uint8_t((node.flags & ~kHuffLengthMask) | (it.depth & kHuffLengthMask));
        if (node.flags & kHuffLeaf)
        {
            bits += int64_t(it.depth) * node.count;
            continue;
        }
        // Bit 1 is pushed first so that bit 0 is visited first.
        if (node.child1 >= 0 && top < kMaxCodeLength + 2)
            stack[top++] = {node.child1, uint8_t(it.depth + 1), (it.code << 1) | 1};
        if (node.child0 >= 0 && top < kMaxCodeLength + 2)
            stack[top++] = {node.child0, uint8_t(it.depth + 1), it.code << 1};
    }
    return bits;
}

int16_t huff_dict(int16_t root)
{
    if (h_tree[root].flags & kHuffLeaf)
        return 0;
    // Pre-order numbering of the internal nodes: node, bit-0 subtree, bit-1
    // subtree.
    int16_t stack[kHuffNodes];
    int top = 0;
    int16_t count = 0;
    stack[top++] = root;
    while (top > 0)
    {
        const int16_t n = stack[--top];
        h_tree[n].dict_index = count++;
        if (h_tree[n].child1 >= 0 && !(h_tree[h_tree[n].child1].flags & kHuffLeaf))
            stack[top++] = h_tree[n].child1;
        if (h_tree[n].child0 >= 0 && !(h_tree[h_tree[n].child0].flags & kHuffLeaf))
            stack[top++] = h_tree[n].child0;
    }
    const auto field = [](int16_t child) -> int16_t
    {
        const HuffNode& c = h_tree[child];
        return (c.flags & kHuffLeaf) ? int16_t(0x8000 | c.symbol) : int16_t(c.dict_index * 4);
    };
    for (int n = 256; n <= root; ++n)
        if (h_tree[n].child0 >= 0)
            dictionary[h_tree[n].dict_index] = dictent{field(h_tree[n].child0), field(h_tree[n].child1)};
    return count;
}

void write_dictionary(IDataStream* stream, dictent* entries, int16_t count)
{
    std::vector<uint8_t> bytes(size_t(std::max<int16_t>(count, 0)) * 4);
    for (int i = 0; i < count; ++i)
    {
        PutBE16(bytes.data() + 4 * i, uint16_t(entries[i].child0));
        PutBE16(bytes.data() + 4 * i + 2, uint16_t(entries[i].child1));
    }
    if (!bytes.empty())
        stream->write(bytes.data(), bytes.size());
}

bool run_at(const uint8_t* bytes, int32_t remaining)
{
    return remaining >= 4 && bytes[0] == bytes[1] && bytes[0] == bytes[2] && bytes[0] == bytes[3];
}

namespace
{
// Huffman form with the given code table; UINT32_MAX when a byte has no
// code or the row passes 65,535 bytes.
uint32_t HuffmanForm(const uint32_t* codes, const uint8_t* lengths, const uint8_t* row, int32_t size,
                     uint8_t* out)
{
    uint64_t bits = 0;
    bool missing = false;
    for (int32_t i = 1; i < size; ++i)
    {
        bits += lengths[row[i]];
        missing |= lengths[row[i]] == 0;
    }
    const uint64_t total = ((4 + (bits + 7) / 8) + 1) & ~uint64_t(1);
    if (missing || total > 0xFFFF)
        return UINT32_MAX;
    if (!out)
        return uint32_t(total);
    PutRowHeader(out, 0, row[0], uint32_t(total));
    uint8_t* o = out + 4;
    // Codes gather in the low end of a 64-bit word and leave it 32 bits at
    // a time (codes are at most 31 bits, so nothing is lost).
    uint64_t acc = 0;
    int pending = 0;
    for (int32_t i = 1; i < size; ++i)
    {
        const uint8_t b = row[i];
        acc = (acc << lengths[b]) | codes[b];
        pending += lengths[b];
        if (pending >= 32)
        {
            pending -= 32;
            PutBE32(o, uint32_t(acc >> pending));
            o += 4;
        }
    }
    while (pending >= 8)
    {
        pending -= 8;
        *o++ = uint8_t(acc >> pending);
    }
    if (pending > 0)
        *o++ = uint8_t(acc << (8 - pending));
    while (o < out + total)
        *o++ = 0;
    return uint32_t(total);
}

// The Huffman form only when it takes at most limit bytes (UINT32_MAX
// otherwise, or when a byte has no code): the coding stops as soon as the
// output passes the limit, so a row that run-length codes short costs
// little. out holds limit + 16 bytes.
uint32_t HuffmanFormWithin(const uint32_t* codes, const uint8_t* lengths, const uint8_t* row, int32_t size,
                           uint8_t* out, uint32_t limit)
{
    uint8_t* o = out + 4;
    const uint8_t* stop = out + limit;
    uint64_t acc = 0;
    int pending = 0;
    for (int32_t i = 1; i < size; ++i)
    {
        const uint8_t b = row[i];
        if (lengths[b] == 0)
            return UINT32_MAX;
        acc = (acc << lengths[b]) | codes[b];
        pending += lengths[b];
        if (pending >= 32)
        {
            pending -= 32;
            if (o >= stop)
                return UINT32_MAX;
            PutBE32(o, uint32_t(acc >> pending));
            o += 4;
        }
    }
    while (pending >= 8)
    {
        pending -= 8;
        *o++ = uint8_t(acc >> pending);
    }
    if (pending > 0)
        *o++ = uint8_t(acc << (8 - pending));
    if ((o - out) & 1)
        *o++ = 0;
    const uint32_t total = uint32_t(o - out);
    if (total > limit)
        return UINT32_MAX;
    PutRowHeader(out, 0, row[0], total);
    return total;
}

void SharedCodes(uint32_t codes[256], uint8_t lengths[256])
{
    for (int i = 0; i < 256; ++i)
    {
        const HuffNode& leaf = h_tree[i];
        const bool seen = (leaf.flags & kHuffLeaf) && !(leaf.flags & kHuffUnseen);
        codes[i] = seen ? leaf.code : 0;
        lengths[i] = seen ? uint8_t(leaf.flags & kHuffLengthMask) : 0;
    }
}

void Packets(uint8_t*& o, uint8_t op, const uint8_t* bytes, int32_t n, uint8_t value)
{
    while (n > 0)
    {
        const int32_t k = std::min<int32_t>(n, 256);
        *o++ = op;
        *o++ = uint8_t(k - 1);
        if (op == 0)
        {
            std::memcpy(o, bytes, size_t(k));
            o += k;
            bytes += k;
        }
        else
            *o++ = value;
        n -= k;
    }
}
} // namespace

uint32_t huffscan(const uint8_t* row, int32_t size, uint8_t* out)
{
    uint32_t codes[256];
    uint8_t lengths[256];
    SharedCodes(codes, lengths);
    return HuffmanForm(codes, lengths, row, size, out);
}

uint32_t rlescan(const uint8_t* row, int32_t size, uint8_t* out)
{
    uint8_t* o = out + 4;
    int32_t i = 1;
    while (i < size)
    {
        const int32_t r = size - i;
        if (r <= 3)
        {
            Packets(o, 0, row + i, r, 0);
            break;
        }
        if (run_at(row + i, r))
        {
            const uint8_t v = row[i];
            int32_t j = i + 4;
            while (j < size && row[j] == v)
                ++j;
            Packets(o, 1, nullptr, j - i, v);
            i = j;
        }
        else
        {
            int32_t j = i + 4;
            while (j < size && !run_at(row + j, size - j))
                ++j;
            Packets(o, 0, row + i, j - i, 0);
            i = j;
        }
    }
    uint32_t total = uint32_t(o - out);
    if (total & 1)
    {
        *o++ = 0;
        ++total;
    }
    PutRowHeader(out, 2, size > 0 ? row[0] : 0, total);
    return total;
}

bool unrlescan(const uint8_t* coded, uint8_t* row, int32_t size)
{
    const uint32_t length = GetBE16(coded + 2);
    if (length < 4)
        return false;
    const uint8_t* p = coded + 4;
    const uint8_t* end = coded + length;
    row[0] = coded[1];
    int32_t at = 1;
    while (end - p >= 2)
    {
        const uint8_t op = p[0];
        const int32_t n = int32_t(p[1]) + 1;
        if (op > 1 || at + n > size)
            return false;
        if (op == 0)
        {
            if (end - p - 2 < n)
                return false;
            std::memcpy(row + at, p + 2, size_t(n));
            p += 2 + n;
        }
        else
        {
            if (end - p < 3)
                return false;
            std::memset(row + at, p[2], size_t(n));
            p += 3;
        }
        at += n;
    }
    return at == size;
}

bool RiffDecoder::Load(const dictent* loaded, int count)
{
    if (count < 1 || count > kMaxDictionary)
        return false;
    entries.assign(loaded, loaded + count);
    table.assign(size_t(1) << kDecodeBits, 0);
    constexpr uint32_t kLeafFlag = 0x80000000u, kBadFlag = 0x40000000u;
    // Depth-first over the first kDecodeBits levels; a dictionary may point
    // back at earlier entries, which only the bit count bounds.
    struct Item
    {
        int node;
        int depth;
        uint32_t prefix;
    };
    std::vector<Item> stack{{0, 0, 0}};
    while (!stack.empty())
    {
        const Item it = stack.back();
        stack.pop_back();
        for (int bit = 0; bit < 2; ++bit)
        {
            const int16_t f = bit ? entries[size_t(it.node)].child1 : entries[size_t(it.node)].child0;
            const int depth = it.depth + 1;
            const uint32_t prefix = (it.prefix << 1) | uint32_t(bit);
            const int spare = kDecodeBits - depth;
            uint32_t value;
            if (IsLeaf(f))
                value = kLeafFlag | uint32_t(depth) << 8 | uint8_t(f);
            else if (f < 0 || f >= count)
                value = kBadFlag;
            else if (spare == 0)
                value = uint32_t(f);
            else
            {
                stack.push_back({f, depth, prefix});
                continue;
            }
            const size_t first = size_t(prefix) << spare;
            std::fill(table.begin() + ptrdiff_t(first),
                      table.begin() + ptrdiff_t(first + (size_t(1) << spare)), value);
        }
    }
    // Several short codes in one prefix: a code is whole when its length
    // fits in the bits of the prefix not yet taken (the zeros shifted in
    // below them are never looked at).
    constexpr uint32_t mask = (1u << kDecodeBits) - 1;
    multi.assign(table.size(), 0);
    for (uint32_t p = 0; p <= mask; ++p)
    {
        uint64_t bytes = 0, n = 0, bits = 0;
        while (n < 4)
        {
            const uint32_t e = table[(p << bits) & mask];
            const uint32_t length = (e >> 8) & 0xFF;
            if (!(e & kLeafFlag) || bits + length > kDecodeBits)
                break;
            bytes |= uint64_t(e & 0xFF) << (8 * n);
            ++n;
            bits += length;
        }
        multi[p] = bytes | n << 32 | bits << 40;
    }
    return true;
}

bool unhuffscan(const RiffDecoder& decoder, const uint8_t* coded, uint8_t* row, int32_t size)
{
    const uint32_t length = GetBE16(coded + 2);
    if (length < 4 || size < 1)
        return false;
    row[0] = coded[1];
    const uint8_t* payload = coded + 4;
    const uint32_t payload_bytes = length - 4;
    switch (coded[0])
    {
    case 1:
        if (payload_bytes < uint32_t(size - 1))
            return false;
        std::memcpy(row + 1, payload, size_t(size - 1));
        return true;
    case 2:
        return unrlescan(coded, row, size);
    case 0:
        break;
    default:
        return false;
    }
    if (decoder.entries.empty())
        return false;
    constexpr int K = RiffDecoder::kDecodeBits;
    const uint64_t total = uint64_t(payload_bytes) * 8;
    const uint32_t* table = decoder.table.data();
    const dictent* entries = decoder.entries.data();
    const int count = int(decoder.entries.size());
    const uint64_t* multi = decoder.multi.data();
    uint64_t at = 0;
    // The payload is followed by at least 8 readable bytes in the caller's
    // buffer; bits past the payload are never taken.
    const auto peek = [&](uint64_t bit) -> uint32_t
    {
        const uint8_t* p = payload + (bit >> 3);
        const uint64_t word = uint64_t(p[0]) << 56 | uint64_t(p[1]) << 48 | uint64_t(p[2]) << 40 |
                              uint64_t(p[3]) << 32 | uint64_t(p[4]) << 24 | uint64_t(p[5]) << 16 |
                              uint64_t(p[6]) << 8 | uint64_t(p[7]);
        return uint32_t((word << (bit & 7)) >> (64 - K));
    };
    for (int32_t i = 1; i < size;)
    {
        const uint32_t prefix = peek(at);
        if (size - i >= 4)
        {
            // Up to four bytes at once; the row has room for all four.
            const uint64_t m = multi[prefix];
            const uint32_t n = uint32_t(m >> 32) & 0xFF, bits = uint32_t(m >> 40) & 0xFF;
            if (n > 0 && at + bits <= total)
            {
                row[i] = uint8_t(m);
                row[i + 1] = uint8_t(m >> 8);
                row[i + 2] = uint8_t(m >> 16);
                row[i + 3] = uint8_t(m >> 24);
                i += int32_t(n);
                at += bits;
                continue;
            }
        }
        const uint32_t e = table[prefix];
        if (e & 0x80000000u)
        {
            at += (e >> 8) & 0xFF;
            if (at > total)
                return false;
            row[i++] = uint8_t(e);
            continue;
        }
        if (e & 0x40000000u)
            return false;
        at += K;
        int node = int(e);
        for (;;)
        {
            if (at >= total)
                return false;
            const int bit = (payload[at >> 3] >> (7 - (at & 7))) & 1;
            ++at;
            const int16_t f = bit ? entries[node].child1 : entries[node].child0;
            if (IsLeaf(f))
            {
                row[i++] = uint8_t(f);
                break;
            }
            if (f < 0 || f >= count)
                return false;
            node = f;
        }
    }
    return true;
}

void ro_compute(RIFF_IO_Block* block, const void* pixels, int32_t counts[256])
{
    const int32_t size = riff_row_size(block->pixel_type, block->width);
    if (block->raw || size <= 0 || block->current.empty())
        return;
    ByteForm(pixels, block->pixel_type, block->width, block->current.data());
    Predict(block, size);
    // Four tables so that repeated bytes do not wait on each other.
    int32_t part[4][256] = {};
    const uint8_t* p = block->predicted.data();
    int32_t i = 0;
    for (; i + 4 <= size; i += 4)
    {
        ++part[0][p[i]];
        ++part[1][p[i + 1]];
        ++part[2][p[i + 2]];
        ++part[3][p[i + 3]];
    }
    for (; i < size; ++i)
        ++part[0][p[i]];
    for (int v = 0; v < 256; ++v)
        counts[v] = int32_t(std::min<int64_t>(
            int64_t(counts[v]) + part[0][v] + part[1][v] + part[2][v] + part[3][v], INT32_MAX));
    ++block->row;
}

RIFF_IO_Block* ro_open(IDataStream* stream, int16_t height, int16_t width, int16_t pixel_type,
                       int16_t chunk_slots, bool raw, int64_t base)
{
    if (!stream || height < 0 || width < 0 || chunk_slots < 0)
        return nullptr;
    auto* block = new (std::nothrow) RIFF_IO_Block();
    if (!block)
        return nullptr;
    block->stream = stream;
    block->base = base < 0 ? stream->tellg() : base;
    block->height = height;
    block->width = width;
    block->pixel_type = pixel_type;
    block->raw = raw;
    block->chunk_slots = chunk_slots;
    block->chunk_table.assign(size_t(chunk_slots) * 2, 0);
    block->header.height = height;
    block->header.width = width;
    block->header.pixel_type = pixel_type;
    // Rows of 32-bit pixels are the widest a block can hold; a coded row
    // longer than its 16-bit length field could say is stored raw.
    const int32_t widest = riff_row_size(7, width);
    block->max_coded = riff_max_coded(widest);
    if (block->max_coded > 0xFFFF)
        block->raw = raw = true;
    if (raw)
        block->header.flags |= kRiffRawRows;
    else if (height > 0 || width > 0)
    {
        const size_t n = size_t(widest) + 16;
        block->current.assign(n, 0);
        block->differences.assign(n, 0);
        block->previous.assign(n, 0);
        block->predicted.assign(n, 0);
        block->coded.assign(size_t(block->max_coded) + 32, 0);
        block->run_length.assign(size_t(widest) + size_t(widest) / 2 + 64, 0);
    }
    return block;
}

void ro_write_placeholder(RIFF_IO_Block* block)
{
    const uint8_t zeros[kRiffHeaderBytes] = {};
    block->stream->seek(block->base, IDataStream::kBegin);
    block->stream->write(zeros, kRiffHeaderBytes);
}

void ro_chunk(RIFF_IO_Block* block, int16_t pixel_type, int16_t chunk)
{
    Align(block);
    const int32_t position = int32_t(Position(block));
    if (chunk >= 0 && chunk < 3)
        block->header.chunk_offset[chunk] = position;
    block->pixel_type = pixel_type;
    block->row = 0;
    if (!block->raw)
        SharedCodes(block->codes, block->code_lengths);
    if (chunk >= 0 && chunk < block->chunk_slots)
    {
        block->chunk_table[size_t(chunk) * 2] = pixel_type;
        block->chunk_table[size_t(chunk) * 2 + 1] = position;
    }
}

int16_t ro_scan(RIFF_IO_Block* block, const void* pixels)
{
    if (!block->raw)
    {
        const int32_t size = riff_row_size(block->pixel_type, block->width);
        if (size <= 0)
            return 0;
        ByteForm(pixels, block->pixel_type, block->width, block->current.data());
        Predict(block, size);
        const uint8_t* p = block->predicted.data();
        const uint32_t most = uint32_t(riff_max_coded(size));
        const uint32_t run_length = rlescan(p, size, block->run_length.data());
        // Huffman when it fits and is not longer (ties go to Huffman), else
        // run-length when it fits, else the raw method.
        const uint32_t huffman = HuffmanFormWithin(block->codes, block->code_lengths, p, size,
                                                   block->coded.data(), std::min(most, run_length));
        if (huffman != UINT32_MAX)
            block->stream->write(block->coded.data(), huffman);
        else if (run_length <= most)
            block->stream->write(block->run_length.data(), run_length);
        else
        {
            uint8_t* o = block->coded.data();
            PutRowHeader(o, 1, p[0], most);
            std::memcpy(o + 4, p + 1, size_t(size - 1));
            std::memset(o + 3 + size, 0, size_t(most) - size_t(size + 3));
            block->stream->write(o, most);
        }
        ++block->row;
        return 0;
    }
    // Raw rows: 32-bit pixels top byte first, other rows as they are.
    const int32_t size = riff_row_size(block->pixel_type, block->width);
    block->row_bytes.resize(size_t(size));
    if (ThirtyTwoBit(block->pixel_type))
    {
        const auto* in = static_cast<const uint32_t*>(pixels);
        for (int i = 0; i < block->width; ++i)
            PutBE32(block->row_bytes.data() + 4 * i, in[i]);
        block->stream->write(block->row_bytes.data(), size_t(size));
    }
    else
        block->stream->write(pixels, size_t(size));
    ++block->row;
    return 0;
}

void ro_AddResource(RIFF_IO_Block* block, const void* data, int32_t length, ResType type, int16_t id,
                    const unsigned char* name)
{
    if (!block || length < 0 || (length > 0 && !data))
        return;
    if (!block->resources_started)
    {
        Align(block);
        block->header.resource_offset = int32_t(Position(block));
        block->resources_started = true;
    }
    const int name_length = name ? name[0] : 0;
    const int stored_name = name_length ? (name_length + 2) & ~1 : 0;
    const int32_t padded = (length + 1) & ~1;
    uint8_t entry[18];
    PutBE32(entry + 0, uint32_t(18 + stored_name + padded));
    PutBE32(entry + 4, type);
    PutBE16(entry + 8, uint16_t(id));
    PutBE16(entry + 10, uint16_t(18 + stored_name));
    PutBE32(entry + 12, uint32_t(length));
    PutBE16(entry + 16, uint16_t(stored_name));
    block->stream->write(entry, sizeof entry);
    if (stored_name)
    {
        uint8_t stored[256] = {};
        std::memcpy(stored, name, size_t(name_length) + 1);
        block->stream->write(stored, size_t(stored_name));
    }
    if (length)
        block->stream->write(data, size_t(length));
    if (length & 1)
    {
        const uint8_t zero = 0;
        block->stream->write(&zero, 1);
    }
}

void ro_EndResources(RIFF_IO_Block* block)
{
    if (block && block->resources_started)
    {
        const uint8_t zero[4] = {};
        block->stream->write(zero, 4);
    }
}

void ro_close(RIFF_IO_Block* block, bool more_blocks)
{
    if (!block)
        return;
    if (more_blocks)
    {
        Align(block);
        block->header.next_block = int32_t(Position(block));
    }
    const int64_t end = block->stream->tellg();
    if (block->chunk_slots > 3 && block->header.version < 0x21000)
        block->header.version = kRiffVersionChunkTable;
    uint8_t bytes[kRiffHeaderBytes];
    PackRiffHeader(block->header, bytes);
    block->stream->seek(block->base, IDataStream::kBegin);
    block->stream->write(bytes, kRiffHeaderBytes);
    if (block->chunk_slots > 3 && block->header.chunk_table_offset > 0)
    {
        std::vector<uint8_t> table(size_t(block->chunk_slots) * 8, 0);
        for (int c = 0; c < block->chunk_slots; ++c)
        {
            PutBE16(table.data() + 8 * c, uint16_t(block->chunk_table[size_t(c) * 2]));
            PutBE32(table.data() + 8 * c + 4, uint32_t(block->chunk_table[size_t(c) * 2 + 1]));
        }
        block->stream->seek(block->base + block->header.chunk_table_offset, IDataStream::kBegin);
        block->stream->write(table.data(), table.size());
    }
    block->stream->seek(end, IDataStream::kBegin);
    delete block;
}

RIFF_IO_Block* ri_open(IDataStream* stream, int16_t requested_levels, int64_t base)
{
    if (!stream || base < 0)
        return nullptr;
    auto* block = new (std::nothrow) RIFF_IO_Block();
    if (!block)
        return nullptr;
    const auto refuse = [&]() -> RIFF_IO_Block*
    {
        stream->clear();
        delete block;
        return nullptr;
    };
    block->stream = stream;
    block->base = base;
    stream->seek(0, IDataStream::kEnd);
    block->stream_length = stream->tellg();
    stream->seek(base, IDataStream::kBegin);
    uint8_t bytes[kRiffHeaderBytes];
    stream->read(bytes, kRiffHeaderBytes);
    if (stream->fail())
        return refuse();
    RIFF_Header& h = block->header;
    UnpackRiffHeader(bytes, h);
    block->height = h.height;
    block->width = h.width;
    block->levels = h.levels;
    block->pixel_type = h.pixel_type;
    if ((h.height == 0 && h.width == 0) || (h.flags & kRiffShape))
        return block;

    block->raw = (h.flags & kRiffRawRows) != 0;
    // The levels drive the remap: 1 would divide by zero, more than 256
    // would write past the map.
    if (h.height < 0 || h.width <= 0 || h.levels < 2 || h.levels > 256 ||
        h.dictionary_count >= kMaxDictionary)
        return refuse();
    for (int i = 0; i < 256; ++i)
        block->level_map[i] = uint8_t(i);
    if (requested_levels > 1 && requested_levels <= 256 && requested_levels != h.levels)
    {
        block->remap = true;
        for (int i = 0; i < h.levels; ++i)
            block->level_map[i] = uint8_t(i * (requested_levels - 1) / (h.levels - 1));
    }
    int64_t at = base + kRiffHeaderBytes;
    if (!(h.flags & kRiffNoLevelTable))
        at += h.pixel_type == 1 ? int64_t(h.levels) * 4 : h.levels;
    if (h.dictionary_count < 1)
        block->decoder.Load(riff_default_dictionary(), kDefaultDictionaryEntries);
    else
    {
        const int n = h.dictionary_count;
        std::vector<uint8_t> raw(static_cast<size_t>(n) * 4);
        stream->seek(at, IDataStream::kBegin);
        stream->read(raw.data(), raw.size());
        if (stream->fail())
            return refuse();
        std::vector<dictent> entries(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            entries[size_t(i)] = {int16_t(GetBE16(&raw[size_t(4 * i)])),
                                  int16_t(GetBE16(&raw[size_t(4 * i + 2)]))};
        // Older files hold leaf entries (-1, byte): references to them
        // become leaf children. Then byte offsets become entry indices.
        std::vector<dictent> original = entries;
        for (dictent& e : entries)
            for (int16_t* f : {&e.child0, &e.child1})
                if (*f >= 0 && *f / 4 < n && original[size_t(*f / 4)].child0 == -1)
                    *f = int16_t(0x8000 | uint8_t(original[size_t(*f / 4)].child1));
        for (dictent& e : entries)
            for (int16_t* f : {&e.child0, &e.child1})
                if (*f > 0)
                    *f = int16_t(*f / 4);
        block->decoder.Load(entries.data(), n);
    }
    const int32_t widest = riff_row_size(7, h.width);
    block->max_coded = riff_max_coded(widest);
    block->row_bytes.resize(size_t(widest) + 16);
    if (!block->raw)
    {
        block->differences.assign(size_t(widest) + 16, 0);
        block->previous.assign(size_t(widest) + 16, 0);
        block->coded.assign(size_t(block->max_coded) + 32, 0);
    }
    stream->clear();
    return block;
}

bool ri_chunk(RIFF_IO_Block* block, int16_t chunk)
{
    if (!block || chunk < 0 || block->row_bytes.empty())
        return false;
    int32_t offset = 0;
    int16_t pixel_type = block->pixel_type;
    if (chunk < 3)
        offset = block->header.chunk_offset[chunk];
    else
    {
        if (block->header.chunk_table_offset <= 0 || block->header.version < 0x21000)
            return false;
        uint8_t entry[8];
        block->stream->seek(block->base + block->header.chunk_table_offset + 8 * int64_t(chunk),
                            IDataStream::kBegin);
        block->stream->read(entry, 8);
        if (block->stream->fail())
        {
            block->stream->clear();
            return false;
        }
        offset = int32_t(GetBE32(entry + 4));
        pixel_type = int16_t(GetBE16(entry));
    }
    // A chunk lies inside its own block: before the next block, when one
    // follows, so that no two blocks share rows.
    if (offset <= 0 || block->base + offset >= block->stream_length ||
        (block->header.next_block > 0 && offset >= block->header.next_block))
        return false;
    block->pixel_type = pixel_type;
    block->stream->seek(block->base + offset, IDataStream::kBegin);
    block->row = 0;
    return true;
}

int16_t ri_scan(RIFF_IO_Block* block, void* out)
{
    if (!block || block->row_bytes.empty())
        return 2;
    if (block->row >= block->height)
        return 1;
    const int32_t size = riff_row_size(block->pixel_type, block->width);
    uint8_t* bytes = block->row_bytes.data();
    if (block->raw)
    {
        block->stream->read(bytes, size_t(size));
        if (block->stream->fail())
            return -1;
    }
    else
    {
        uint8_t* coded = block->coded.data();
        block->stream->read(coded, 4);
        if (block->stream->fail())
            return -1;
        // Every coded row of two or more bytes takes at least 6 bytes; a
        // single-byte row has a 4-byte form (its largest coded size).
        const int32_t length = GetBE16(coded + 2);
        const int32_t most = riff_max_coded(size);
        if (length < std::min(6, most) || length > most)
            return 3;
        block->stream->read(coded + 4, size_t(length - 4));
        if (block->stream->fail())
            return -1;
        std::memset(coded + length, 0, 8);
        if (!unhuffscan(block->decoder, coded, bytes, size))
            return 2;
        // Undo the vertical, then the horizontal prediction.
        uint8_t* prev = block->previous.data();
        if (block->row != 0)
            for (int32_t i = 0; i < size; ++i)
                bytes[i] = uint8_t(bytes[i] + prev[i]);
        std::memcpy(prev, bytes, size_t(size));
        uint8_t sum = bytes[0];
        for (int32_t i = 1; i < size; ++i)
            bytes[i] = sum = uint8_t(sum + bytes[i]);
    }
    ++block->row;
    if (!out)
        return 0;
    // Grey levels are stored inverted; any row of fewer levels than asked
    // for is spread over the levels asked for.
    if (block->pixel_type == 0)
        for (int32_t i = 0; i < size; ++i)
            bytes[i] = uint8_t((block->levels - 1) - bytes[i]);
    if (block->remap)
        for (int32_t i = 0; i < size; ++i)
            bytes[i] = block->level_map[bytes[i]];
    switch (block->pixel_type)
    {
    case 0:
        for (int i = 0; i < block->width; ++i)
        {
            const uint8_t g = bytes[i];
            static_cast<uint32_t*>(out)[i] = 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | g;
        }
        break;
    case 5:
    case 7:
    case 9:
    {
        auto* pixels = static_cast<uint32_t*>(out);
        const int32_t w = block->width;
        if (block->raw)
            for (int32_t i = 0; i < w; ++i)
                pixels[i] = GetBE32(bytes + 4 * i);
        else
            for (int32_t i = 0; i < w; ++i)
                pixels[i] = uint32_t(bytes[i]) << 24 | uint32_t(bytes[w + i]) << 16 |
                            uint32_t(bytes[2 * w + i]) << 8 | bytes[3 * w + i];
        break;
    }
    case 8:
        std::memcpy(out, bytes, size_t(block->width));
        break;
    default:
        break;
    }
    return 0;
}

Handle ri_GetResource(RIFF_IO_Block* block, ResType type, int16_t id, unsigned char* name_out,
                      int64_t* payload_position)
{
    if (!block || block->header.resource_offset <= 0)
        return nullptr;
    IDataStream* s = block->stream;
    Handle found = nullptr;
    int64_t at = block->base + block->header.resource_offset;
    // Entries only ever move forward through a stream of known length.
    while (at + 18 <= block->stream_length)
    {
        uint8_t entry[18];
        s->seek(at, IDataStream::kBegin);
        s->read(entry, sizeof entry);
        const int32_t entry_length = int32_t(GetBE32(entry));
        if (s->fail() || entry_length < 18)
            break;
        if (GetBE32(entry + 4) == type && int16_t(GetBE16(entry + 8)) == id)
        {
            const int32_t payload_offset = int16_t(GetBE16(entry + 10));
            const int32_t length = int32_t(GetBE32(entry + 12));
            const int32_t stored_name = int16_t(GetBE16(entry + 16));
            // The name and the payload lie inside their entry, and the entry
            // inside the stream: no length from the file reaches the
            // allocator unchecked.
            if (payload_offset < 18 || length < 0 || stored_name < 0 || 18 + stored_name > payload_offset ||
                int64_t(payload_offset) + length > entry_length ||
                at + payload_offset + int64_t(length) > block->stream_length)
                break;
            if (name_out)
            {
                name_out[0] = 0;
                if (stored_name > 0)
                {
                    uint8_t stored[256] = {};
                    const int n = std::min(stored_name, 256);
                    s->read(stored, size_t(n));
                    const int characters = std::min<int>(stored[0], n - 1);
                    name_out[0] = uint8_t(characters);
                    std::memcpy(name_out + 1, stored + 1, size_t(characters));
                }
            }
            found = NewHandle(length);
            if (!found)
                break;
            s->seek(at + payload_offset, IDataStream::kBegin);
            if (payload_position)
                *payload_position = at + payload_offset;
            if (length)
                s->read(*found, size_t(length));
            if (s->fail())
            {
                DisposeHandle(found);
                found = nullptr;
            }
            break;
        }
        at += entry_length;
    }
    s->clear();
    return found;
}

bool ri_resources_complete(RIFF_IO_Block* block)
{
    if (!block)
        return false;
    if (block->header.resource_offset <= 0)
        return true;
    IDataStream* s = block->stream;
    int64_t at = block->base + block->header.resource_offset;
    bool complete = false;
    while (at + 4 <= block->stream_length)
    {
        uint8_t length_bytes[4];
        s->seek(at, IDataStream::kBegin);
        s->read(length_bytes, sizeof length_bytes);
        const int32_t entry_length = int32_t(GetBE32(length_bytes));
        if (s->fail() || (entry_length != 0 && entry_length < 18))
            break;
        if (entry_length == 0)
        {
            complete = true;
            break;
        }
        at += entry_length;
    }
    s->clear();
    return complete;
}

void ri_close(RIFF_IO_Block* block)
{
    delete block;
}
