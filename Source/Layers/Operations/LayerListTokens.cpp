#include "LayerListTokens.h"

#include "LayerDialogs.h"
#include "LayerOperations.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/UndoOperations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

LayerListTokenHost layer_list_token_host;

namespace
{
constexpr int32_t kHeaderBytes = 8;
constexpr int32_t kNameFieldsBytes = 6;
// The session reader refuses tokens of 2^24 bytes or more.
constexpr int32_t kTokenLimit = 1 << 24;
constexpr int kBytesPerLine = 64;
constexpr int kChunk = 30000;
constexpr short kLabelTop = 122;
constexpr short kLabelLeft = 123;
constexpr short kLabelMethod = 132;

int32_t PaddedPascalSize(const unsigned char* name)
{
    const int32_t size = 1 + name[0];
    return size + (size & 1);
}

// Writes to the channel, or to every recording channel for null.
void Put(session_channel* channel, const void* bytes, int32_t length, short type)
{
    auto* p = static_cast<uint8_t*>(const_cast<void*>(bytes));
    while (length > 0)
    {
        const short n = short(std::min(length, kChunk));
        if (channel)
            token_put_inner(channel, p, n, type);
        else
            token_put(p, n, type);
        p += n;
        length -= n;
    }
}

// Reads length bytes, growing out only as they arrive.
bool GetBytes(session_channel* channel, std::vector<uint8_t>& out, int32_t length)
{
    out.clear();
    while (int32_t(out.size()) < length)
    {
        const int32_t n = std::min<int32_t>(length - int32_t(out.size()), kChunk);
        const size_t at = out.size();
        out.resize(at + size_t(n));
        if (session_get_bytes(channel, out.data() + at, short(n), 0) != 0)
            return false;
    }
    return true;
}

struct FloatName
{
    int16_t values[3] = {0, 0, 0}; // top, left, method
    unsigned char name[257] = {};
};

void WriteFloatName(session_channel* channel, const unsigned char* name, short top, short left, short method)
{
    unsigned char padded[258] = {};
    std::memcpy(padded, name, size_t(name[0]) + 1);
    const int32_t size = PaddedPascalSize(name);
    token_header h{kFloatNameToken, 0, kHeaderBytes + kNameFieldsBytes + size};
    int16_t values[3] = {top, left, method};
    Put(channel, &h, sizeof h, 6);
    Put(channel, values, sizeof values, 1);
    Put(channel, padded, size, 0);
}

bool ReadFloatName(session_channel* channel, const token_header* header, FloatName& f)
{
    if (!header)
        return false;
    // The padded name: a length byte and its text, even in all, within the
    // token.
    const int32_t size = header->length - kHeaderBytes - kNameFieldsBytes;
    if (size < 2 || size > 256 || (size & 1))
        return false;
    if (session_get_bytes(channel, f.values, sizeof f.values, 1) != 0)
        return false;
    unsigned char bytes[256] = {};
    if (session_get_bytes(channel, bytes, short(size), 0) != 0)
        return false;
    if (PaddedPascalSize(bytes) != size)
        return false;
    std::memcpy(f.name, bytes, size_t(bytes[0]) + 1);
    return f.values[2] >= 0 && f.values[2] <= kLastCompositeMethod;
}

// The program's own rename-and-move of a layer, for a name as the token
// carries it. Bytes that are not UTF-8 leave the name as it is.
void ChangeFloatItem(cruiser* item, const unsigned char* pascal, short top, short left, short method)
{
    TZkStringUTF8 name;
    if (!name.FromUTF8(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]).c_str()))
        name = item->name;
    change_float_item(item, name, top, left, method);
}

std::string PascalText(const unsigned char* name)
{
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]).c_str();
}

// A reference as text for the path interpreter: ended before it is read.
cruiser* Interpret(const std::vector<uint8_t>& reference)
{
    if (!layer_list_token_host.interpret_path)
        return nullptr;
    std::string text(reference.begin(), reference.end());
    return layer_list_token_host.interpret_path(text.c_str());
}

// Bytes as "string_data" lines of at most 64 bytes.
void PrintBytes(const std::vector<uint8_t>& bytes)
{
    for (size_t at = 0; at < bytes.size(); at += kBytesPerLine)
    {
        const size_t n = std::min<size_t>(kBytesPerLine, bytes.size() - at);
        std::string line = "  string_data  ";
        line.append(reinterpret_cast<const char*>(bytes.data() + at), n);
        line += '\n';
        script_output(line.c_str());
    }
}

// A declared size a text line may give: the token must stay readable.
bool ReadSize(char** text, const char* name, int32_t& size, int32_t used)
{
    if (!kw_long(text, name, &size, 0, kMaxReferenceSize))
        return false;
    return size <= kTokenLimit - 2 - used;
}

// ---- 150 -------------------------------------------------------------

struct FloaterMove
{
    std::vector<uint8_t> item, target;
};

void WriteFloaterMove(session_channel* channel, const FloaterMove& m)
{
    const int32_t sizes[2] = {int32_t(m.item.size()), int32_t(m.target.size())};
    const int32_t bytes = 16 + sizes[0] + sizes[1];
    // Lengths are even: an odd total gets one zero byte.
    token_header h{kFloaterMoveToken, 0, bytes + (bytes & 1)};
    Put(channel, &h, sizeof h, 6);
    Put(channel, sizes, sizeof sizes, 2);
    Put(channel, m.item.data(), sizes[0], 0);
    Put(channel, m.target.data(), sizes[1], 0);
    if (bytes & 1)
    {
        uint8_t pad = 0;
        Put(channel, &pad, 1, 0);
    }
}

// Both sizes are checked against the token's length before a byte of
// either reference is read.
bool ReadFloaterMove(session_channel* channel, const token_header* header, FloaterMove& m)
{
    if (!header)
        return false;
    int32_t sizes[2] = {0, 0};
    if (session_get_bytes(channel, sizes, sizeof sizes, 2) != 0)
        return false;
    const int64_t room = int64_t(header->length) - 16;
    if (sizes[0] < 0 || sizes[1] < 0 || room < 0)
        return false;
    const int64_t wanted = int64_t(sizes[0]) + sizes[1];
    if (wanted > room || room - wanted > 1)
        return false;
    if (!GetBytes(channel, m.item, sizes[0]) || !GetBytes(channel, m.target, sizes[1]))
        return false;
    std::vector<uint8_t> pad;
    return GetBytes(channel, pad, int32_t(room - wanted));
}

// ---- 256 -------------------------------------------------------------

struct ListAttributes
{
    uint8_t open = 0;
    uint8_t visible = 0;
    std::vector<uint8_t> reference;
};

void WriteListAttributes(session_channel* channel, const ListAttributes& a)
{
    const int32_t size = int32_t(a.reference.size());
    const int32_t bytes = 14 + size;
    token_header h{kFloaterListAttributesToken, 0, bytes + (bytes & 1)};
    uint8_t flags[2] = {a.open, a.visible};
    Put(channel, &h, sizeof h, 6);
    Put(channel, flags, 2, 0);
    Put(channel, &size, sizeof size, 2);
    Put(channel, a.reference.data(), size, 0);
    if (bytes & 1)
    {
        uint8_t pad = 0;
        Put(channel, &pad, 1, 0);
    }
}

bool ReadListAttributes(session_channel* channel, const token_header* header, ListAttributes& a)
{
    if (!header)
        return false;
    uint8_t flags[2] = {0, 0};
    int32_t size = 0;
    if (session_get_bytes(channel, flags, 2, 0) != 0 ||
        session_get_bytes(channel, &size, sizeof size, 2) != 0)
        return false;
    const int64_t room = int64_t(header->length) - 14;
    if (size < 0 || room < size || room - size > 1)
        return false;
    a.open = flags[0] ? 1 : 0;
    a.visible = flags[1] ? 1 : 0;
    if (!GetBytes(channel, a.reference, size))
        return false;
    std::vector<uint8_t> pad;
    return GetBytes(channel, pad, int32_t(room - size));
}

void ResetControls()
{
    if (layer_operations_host.mask_list_reset)
        layer_operations_host.mask_list_reset();
    if (layer_operations_host.flo_reset)
        layer_operations_host.flo_reset(true);
}

void MenuUpdate()
{
    if (layer_operations_host.menu_update)
        layer_operations_host.menu_update();
}

// True when target lies somewhere inside item's members: linking item there
// would make the layer tree hold itself.
bool Holds(cruiser* item, const cruiser* target)
{
    cruiser_group* group = item->is_container() ? item->as_group() : nullptr;
    if (!group || !group->members.next)
        return false;
    for (queue* q = group->members.next; q != &group->members; q = q->next)
    {
        cruiser* member = queue_cruiser(q);
        if (member == target || Holds(member, target))
            return true;
    }
    return false;
}

Rect Union(const Rect& a, const Rect& b)
{
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}
} // namespace

void rec_float_name(unsigned char* name, short top, short left, short method)
{
    if (!name)
        return;
    WriteFloatName(nullptr, name, top, left, method);
    const size_t n = name[0];
    std::memmove(name, name + 1, n);
    name[n] = 0;
}

void do_floater_move(cruiser* item, cruiser* target)
{
    canvas* document = canvas_main_buffer;
    if (!document || !item || !target || item == target || !item->prev || !target->prev)
        return;
    // A played script may name a group and one of its own members.
    if (Holds(item, target))
        return;
    if (init_other_undo(document, undo_layer_moved, kFloaterMoveToken, false))
        if (undo_stack_entry* e = open_undo_entry(document))
        {
            e->saved_layer = item;
            e->reference_layer = place_as_layer(place_of(item));
        }
    cruiser* before = outermost_enclosing_group(item);
    remqueue(item);
    insqueue(target, item);
    cruiser* after = outermost_enclosing_group(item);
    if (before && before->is_group())
        compute_group_rect(before->as_group());
    if (after && after != before && after->is_group())
        compute_group_rect(after->as_group());
    const Rect first = before ? before->bounds : item->bounds;
    const Rect second = after ? after->bounds : item->bounds;
    const Rect area = Union(first, second);
    inval_picture_rect(document, &area);
    document->changed = true;
    MenuUpdate();
}

bool proc_float_select(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kFloatSelectToken, proc_float_select);
    case 1:
    {
        unsigned char path[257] = {};
        if (!text || !input_qstring(text, path) || !assure_eol(text))
            return false;
        rec_pascal_string_direct(channel, kFloatSelectToken, path);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        unsigned char path[257] = {};
        if (!header || session_get_pstring2(channel, path) != 0)
            return false;
        if (mode == 2)
            script_printf("floating_select \"%s\"\n", PascalText(path).c_str());
        else if (mode == 3)
        {
            // A test may stand in for the program's selection by path.
            auto select = layer_list_token_host.set_float_path ? layer_list_token_host.set_float_path
                                                               : set_float_path;
            if (select(PascalText(path).c_str()))
                rec_pascal_string(kFloatSelectToken, path);
        }
        return true;
    }
    default:
        return true;
    }
}

bool proc_float_name(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kFloatNameToken, proc_float_name);
    case 1:
    {
        unsigned char name[257] = {};
        int32_t top = 0, left = 0;
        short method = 0;
        if (!text || !input_qstring(text, name) || !kw_long(text, "top", &top, -32767, 32767) ||
            !kw_long(text, "left", &left, -32767, 32767) ||
            !kw_short(text, "algorithm", &method, 0, kLastCompositeMethod) || !assure_eol(text))
            return false;
        WriteFloatName(channel, name, short(top), short(left), method);
        return true;
    }
    case 2:
    case 3:
    {
        FloatName f;
        if (!ReadFloatName(channel, header, f))
            return false;
        if (mode == 2)
        {
            script_printf("floating_name_and_options \"%s\" top %d left %d algorithm %d\n",
                          PascalText(f.name).c_str(), f.values[0], f.values[1], f.values[2]);
            return true;
        }
        canvas* document = canvas_main_buffer;
        auto change = layer_list_token_host.change_float_item ? layer_list_token_host.change_float_item
                                                              : ChangeFloatItem;
        if (document && document->selected_cruiser)
            change(document->selected_cruiser, f.name, f.values[0], f.values[1], f.values[2]);
        rec_float_name(f.name, f.values[0], f.values[1], f.values[2]);
        return true;
    }
    case 4:
    {
        const int32_t at = get_session_offset(channel);
        add_sl_short(kLabelTop, at, -32767, 32767);
        add_sl_short(kLabelLeft, at + 2, -32767, 32767);
        add_sl_short(kLabelMethod, at + 4, 0, kLastCompositeMethod);
        FloatName f;
        return ReadFloatName(channel, header, f);
    }
    default:
        return true;
    }
}

bool proc_float_open_close_group(short mode, session_channel* channel, token_header* header, char** text,
                                 bool flag)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kFloatOpenCloseToken, proc_float_open_close_group);
    case 1:
        if (!text || !assure_eol(text))
            return false;
        rec_token_and_flags_direct(channel, kFloatOpenCloseToken, flag ? 1 : 0);
        return true;
    case 2:
        script_output(header && header->parameter ? "floating_open_group\n" : "floating_close_group\n");
        return true;
    case 3:
    {
        const short open = header ? short(header->parameter & 1) : 0;
        canvas* document = canvas_main_buffer;
        if (document && document->selected_cruiser)
        {
            document->selected_cruiser->open = uint8_t(open);
            rec_token_and_flags(kFloatOpenCloseToken, open);
        }
        ResetControls();
        return true;
    }
    default:
        return true;
    }
}

bool proc_floater_move(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kFloaterMoveToken, proc_floater_move);
    case 1:
    {
        FloaterMove m;
        int32_t item = 0, target = 0;
        if (!text || !ReadSize(text, "item_size", item, 16) || !assure_eol(text))
            return false;
        if (!input_string_block(m.item, item, "string_data"))
            return false;
        char buffer[kScriptLineBuffer];
        char* p = nullptr;
        if (!continuation_line(&p, buffer, "floater_move2") || !ReadSize(&p, "to_size", target, 16 + item) ||
            !assure_eol(&p))
            return false;
        if (!input_string_block(m.target, target, "string_data"))
            return false;
        WriteFloaterMove(channel, m);
        return true;
    }
    case 2:
    case 3:
    {
        FloaterMove m;
        if (!ReadFloaterMove(channel, header, m))
            return false;
        if (mode == 2)
        {
            script_printf("floater_move item_size %ld\n", long(m.item.size()));
            PrintBytes(m.item);
            script_printf("  floater_move2 to_size %ld\n", long(m.target.size()));
            PrintBytes(m.target);
            return true;
        }
        cruiser* item = Interpret(m.item);
        cruiser* target = Interpret(m.target);
        if (item && target)
            do_floater_move(item, target);
        // Recorded whether or not it moved.
        WriteFloaterMove(nullptr, m);
        return true;
    }
    case 4:
    {
        FloaterMove m;
        return ReadFloaterMove(channel, header, m);
    }
    default:
        return true;
    }
}

bool proc_floater_list_attributes(short mode, session_channel* channel, token_header* header, char** text,
                                  bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kFloaterListAttributesToken, proc_floater_list_attributes);
    case 1:
    {
        ListAttributes a;
        short open = 0, visible = 0;
        int32_t size = 0;
        if (!text || !kw_short(text, "open", &open, 0, 1) || !kw_short(text, "visible", &visible, 0, 1) ||
            !ReadSize(text, "item_size", size, 14) || !assure_eol(text))
            return false;
        if (!input_string_block(a.reference, size, "string_data"))
            return false;
        a.open = uint8_t(open);
        a.visible = uint8_t(visible);
        WriteListAttributes(channel, a);
        return true;
    }
    case 2:
    case 3:
    {
        ListAttributes a;
        if (!ReadListAttributes(channel, header, a))
            return false;
        if (mode == 2)
        {
            script_printf("floater_list_attributes open %d visible %d item_size %ld\n", a.open, a.visible,
                          long(a.reference.size()));
            PrintBytes(a.reference);
            return true;
        }
        if (cruiser* l = Interpret(a.reference))
        {
            if (l->is_group() && l->open != a.open)
            {
                l->open = a.open;
                ResetControls();
            }
            const bool visible = (l->flags & kCruiserHidden) == 0;
            if (visible != (a.visible != 0) && layer_list_token_host.set_visibility)
                layer_list_token_host.set_visibility(l, a.visible != 0);
            if (canvas* document = canvas_main_buffer)
                document->changed = true;
            MenuUpdate();
        }
        WriteListAttributes(nullptr, a);
        return true;
    }
    case 4:
    {
        ListAttributes a;
        return ReadListAttributes(channel, header, a);
    }
    default:
        return true;
    }
}

void bind_layer_list_script_handlers()
{
    bind_script_handler("proc_float_select", proc_float_select);
    bind_script_handler("proc_float_name", proc_float_name);
    bind_script_handler("proc_float_open_close_group", proc_float_open_close_group);
    bind_script_handler("proc_floater_move", proc_floater_move);
    bind_script_handler("proc_floater_list_attributes", proc_floater_list_attributes);
}
