#include "GridPaper.h"

#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Workspace/DisplayNames.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/ColorOps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// The payload in host form: five floats, two colours, five 16-bit fields.
struct Payload
{
    float reals[5];     // offsets x, y; spacings x, y; thickness
    uint32_t colors[2]; // grid, background
    int16_t shorts[5];  // kind, units x, y, thickness, transparent
};

Payload FromGrid(const grid_def& g)
{
    Payload p{};
    p.reals[0] = g.h_offset;
    p.reals[1] = g.v_offset;
    p.reals[2] = g.h_spacing;
    p.reals[3] = g.v_spacing;
    p.reals[4] = g.thickness;
    p.colors[0] = g.grid_color;
    p.colors[1] = g.background_color;
    p.shorts[0] = g.grid_type;
    p.shorts[1] = g.h_unit;
    p.shorts[2] = g.v_unit;
    p.shorts[3] = g.thickness_unit;
    p.shorts[4] = g.transparent_background ? 1 : 0;
    return p;
}

void ToGrid(const Payload& p, grid_def& g)
{
    g.h_offset = p.reals[0];
    g.v_offset = p.reals[1];
    g.h_spacing = p.reals[2];
    g.v_spacing = p.reals[3];
    g.thickness = p.reals[4];
    g.grid_color = p.colors[0];
    g.background_color = p.colors[1];
    g.grid_type = p.shorts[0];
    g.h_unit = p.shorts[1];
    g.v_unit = p.shorts[2];
    g.thickness_unit = p.shorts[3];
    g.transparent_background = p.shorts[4] ? 1 : 0;
}

template <typename Put> void PutPayload(Payload p, Put put)
{
    token_header h{kGridPaperToken, 0, kGridPaperTokenBytes};
    put(&h, short(sizeof h), kFieldHeader);
    put(p.reals, short(sizeof p.reals), kField32Other);
    put(p.colors, short(sizeof p.colors), kField32);
    put(p.shorts, short(sizeof p.shorts), kField16);
}

bool ReadPayload(session_channel* channel, Payload& p)
{
    return session_get_bytes(channel, p.reals, short(sizeof p.reals), kField32Other) == 0 &&
           session_get_bytes(channel, p.colors, short(sizeof p.colors), kField32) == 0 &&
           session_get_bytes(channel, p.shorts, short(sizeof p.shorts), kField16) == 0;
}

bool ParseColor(char** text, uint32_t* colour)
{
    short r = 0, g = 0, b = 0;
    if (!kw_short(text, "red", &r, 0, 255) || !kw_short(text, "green", &g, 0, 255) ||
        !kw_short(text, "blue", &b, 0, 255))
        return false;
    *colour = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    return true;
}

bool ParseLines(char** text, Payload& p)
{
    double offset_x = 0, offset_y = 0, spacing_x = 0, spacing_y = 0, thickness = 0;
    if (!kw_short(text, "kind", &p.shorts[0], 0, 10) || !kw_next(text, "offset") ||
        !kw_double(text, "x", &offset_x, 1, 0) || !kw_double(text, "y", &offset_y, 1, 0) ||
        !kw_next(text, "spacing") || !kw_double(text, "x", &spacing_x, 0, 100000) ||
        !kw_double(text, "y", &spacing_y, 0, 100000) || !kw_double(text, "thickness", &thickness, 0, 10000) ||
        !kw_next(text, "units") || !kw_short(text, "x", &p.shorts[1], 0, 10) ||
        !kw_short(text, "y", &p.shorts[2], 0, 10) || !kw_short(text, "thickness", &p.shorts[3], 0, 10))
        return false;
    p.shorts[4] = kw_optional(text, "transparent") ? 1 : 0;
    static char buffer[kScriptLineBuffer]; // the cursor points into it after the call
    if (!continuation_line(text, buffer, "grid_paper2") || !kw_next(text, "color") ||
        !ParseColor(text, &p.colors[0]) || !kw_next(text, "background_color") ||
        !ParseColor(text, &p.colors[1]))
        return false;
    p.reals[0] = float(offset_x);
    p.reals[1] = float(offset_y);
    p.reals[2] = float(spacing_x);
    p.reals[3] = float(spacing_y);
    p.reals[4] = float(thickness);
    return true;
}

void PrintLines(const Payload& p)
{
    char line[512];
    std::snprintf(
        line, sizeof line,
        "grid_paper kind %d offset x %8.3f y %8.3f spacing x %8.3f y %8.3f thickness %8.3f units x %d y %d "
        "thickness %d%s\n",
        p.shorts[0], double(p.reals[0]), double(p.reals[1]), double(p.reals[2]), double(p.reals[3]),
        double(p.reals[4]), p.shorts[1], p.shorts[2], p.shorts[3], p.shorts[4] ? " transparent" : "");
    script_output(line);
    std::snprintf(line, sizeof line,
                  "grid_paper2 color red %d green %d blue %d background_color red %d green %d blue %d\n",
                  int(p.colors[0] >> 16 & 0xFF), int(p.colors[0] >> 8 & 0xFF), int(p.colors[0] & 0xFF),
                  int(p.colors[1] >> 16 & 0xFF), int(p.colors[1] >> 8 & 0xFF), int(p.colors[1] & 0xFF));
    script_output(line);
}

// Spans [start, start + m) from floor(s), floor(s + step), ... below limit,
// cut to [0, limit). Lines a pixel apart or closer meet, so they make one
// span from the first; lines that end before 0 are skipped, not counted.
template <typename Span> void ForEachLine(float start, float step, int m, int limit, Span span)
{
    if (!std::isfinite(start) || limit <= 0 || start >= float(limit))
        return;
    if (!(step > 0.0f) || !std::isfinite(step))
    {
        // No spacing: one line at the start.
        const double c = std::floor(start);
        if (c + m > 0)
            span(int(std::max(c, 0.0)), int(std::min(c + m, double(limit))));
        return;
    }
    if (step <= 1.0f)
    {
        const double c = std::max(std::floor(double(start)), -double(m));
        span(int(std::max(c, 0.0)), limit);
        return;
    }
    // Positions this far apart that a float cannot place lose the grid.
    if (start < -16777216.0f)
        return;
    int64_t k = 0;
    if (start + float(m) <= 0.0f)
        k = std::max<int64_t>(0, int64_t(std::floor((-double(m) - start) / step)) - 1);
    for (;; ++k)
    {
        const float position = start + float(k) * step;
        const int c = int(std::floor(position));
        if (c >= limit)
            break;
        if (c + m > 0)
            span(std::max(c, 0), std::min(c + m, limit));
    }
}
} // namespace

int16_t render_grid_def(const grid_def& g, uint32_t* buffer, const Rect& rect)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!g.transparent_background && buffer && width > 0 && height > 0)
        std::fill_n(buffer, size_t(width) * size_t(height), g.background_color);
    // m = trunc(thickness), one more above a half, at least 1.
    // Held to the widest line a 16-bit rectangle can show (NaN counts as 0).
    const float thickness = std::isnan(g.thickness) ? 0.0f : std::clamp(g.thickness, 0.0f, 32767.0f);
    const float whole = std::trunc(thickness);
    int m = int(whole);
    if (thickness - 0.5f > whole)
        ++m;
    m = std::max(m, 1);
    if (!buffer || width <= 0 || height <= 0)
        return int16_t(m);
    const float o = thickness / 2;
    const float sx =
        g.h_offset + g.h_spacing * std::floor((rect.left - g.h_offset) / g.h_spacing) - o - rect.left;
    const float sy =
        g.v_offset + g.v_spacing * std::floor((rect.top - g.v_offset) / g.v_spacing) - o - rect.top;
    const uint32_t colour = g.grid_color;
    const int type = g.grid_type;
    if (type == 1 || type == 2)
        ForEachLine(sx, g.h_spacing, m, width,
                    [&](int from, int to)
                    {
                        for (int y = 0; y < height; ++y)
                            std::fill(buffer + size_t(y) * width + from, buffer + size_t(y) * width + to,
                                      colour);
                    });
    if (type == 1 || type == 3)
        ForEachLine(sy, g.v_spacing, m, height,
                    [&](int from, int to)
                    { std::fill(buffer + size_t(from) * width, buffer + size_t(to) * width, colour); });
    if (type == 4)
        ForEachLine(sy, g.v_spacing, m, height,
                    [&](int top, int bottom)
                    {
                        ForEachLine(sx, g.h_spacing, m, width,
                                    [&](int left, int right)
                                    {
                                        for (int y = top; y < bottom; ++y)
                                            std::fill(buffer + size_t(y) * width + left,
                                                      buffer + size_t(y) * width + right, colour);
                                    });
                    });
    return int16_t(m);
}

bool do_grid_paper(GridPaperArguments* arguments, const Rect& rect, bool fill)
{
    if (!arguments || !arguments->target_database)
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return true;
    std::vector<uint32_t> row, grid;
    try
    {
        row.resize(size_t(width));
        grid.resize(size_t(width));
    }
    catch (const std::bad_alloc&)
    {
        stop_alert(11);
        return false;
    }
    TZkStringUTF8 title;
    GetIndexString(title, 1, 47);
    wk_start(title.GetUTF8());
    CCursor::set_cursor(4);
    test_abort(); // clears a request left from before
    IPictureDatabase* target = arguments->target_database;
    bool completed = true;
    for (int r = rect.top; r < rect.bottom; ++r)
    {
        target->pb_get(int16_t(r), rect.left, int16_t(width), row.data());
        if (arguments->grid.transparent_background)
            grid = row; // the pixels between the lines keep their colour
        const Rect one = {int16_t(r + arguments->target_v), int16_t(rect.left + arguments->target_h),
                          int16_t(r + arguments->target_v + 1), int16_t(rect.right + arguments->target_h)};
        render_grid_def(arguments->grid, grid.data(), one);
        for (int i = 0; i < width; ++i)
        {
            const uint32_t t = row[size_t(i)] >> 24;
            const uint32_t colour = grid[size_t(i)] & 0x00FFFFFF;
            if (fill || t == 0)
                row[size_t(i)] = (row[size_t(i)] & 0xFF000000) | colour;
            else if (t < 255)
                row[size_t(i)] = (row[size_t(i)] & 0xFF000000) |
                                 (mix_colors(row[size_t(i)], colour, uint16_t(257 * (255 - t))) & 0x00FFFFFF);
        }
        target->pb_put(int16_t(r), rect.left, int16_t(width), row.data());
        if (wk_fraction(Fixed(int64_t(r - rect.top) * 65536 / height), true))
        {
            if (GridPaperHost::undo_in_progress)
                GridPaperHost::undo_in_progress();
            completed = false;
            break;
        }
    }
    wk_done();
    CCursor::set_cursor(-1);
    return completed;
}

void rec_grid_paper(const GridPaperArguments& arguments)
{
    PutPayload(FromGrid(arguments.grid),
               [](void* bytes, short length, short type) { token_put(bytes, length, type); });
}

namespace
{
// The fields in payload order for the script-list editor, each at the
// channel's offset before it is read past.
bool DescribePayload(session_channel* channel)
{
    if (!channel)
        return false;
    struct Real
    {
        int16_t label;
        float minimum, maximum; // minimum not below maximum: unbounded
    };
    const Real reals[] = {{172, 1, 0}, {173, 1, 0}, {174, 1, 100000}, {175, 1, 100000}, {176, 1, 10000}};
    for (const Real& r : reals)
    {
        float value;
        add_sl_float(r.label, get_session_offset(channel), r.minimum, r.maximum);
        if (session_get_bytes(channel, &value, 4, kField32Other) != 0)
            return false;
    }
    for (int16_t label : {int16_t(177), int16_t(178)})
    {
        uint32_t colour;
        add_sl_Pixel(label, get_session_offset(channel));
        if (session_get_bytes(channel, &colour, 4, kField32) != 0)
            return false;
    }
    for (int16_t menu : {int16_t(120), int16_t(117), int16_t(118), int16_t(119)})
    {
        int16_t value;
        add_sl_popup(menu, get_session_offset(channel), 0);
        if (session_get_bytes(channel, &value, 2, kField16) != 0)
            return false;
    }
    // The flag is a 16-bit field stored high byte first; the one-byte check
    // box points at its low byte, where 0 or 1 is.
    int16_t transparent;
    add_sl_char_check_box(179, get_session_offset(channel) + 1);
    return session_get_bytes(channel, &transparent, 2, kField16) == 0;
}
} // namespace

bool proc_grid_paper(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        register_keyword("grid_paper", proc_grid_paper);
        register_token(kGridPaperToken, proc_grid_paper, 2);
        return true;
    case 1:
    {
        Payload p{};
        if (!text || !channel || !ParseLines(text, p))
            return false;
        PutPayload(p, [channel](void* bytes, short length, short type)
                   { token_put_inner(channel, bytes, length, type); });
        return true;
    }
    case 2:
    {
        Payload p{};
        if (!header || !ReadPayload(channel, p))
            return false;
        PrintLines(p);
        return true;
    }
    case 3:
    {
        Payload p{};
        if (!header || !ReadPayload(channel, p))
            return false;
        GridPaperArguments arguments; // common fields zero
        ToGrid(p, arguments.grid);
        return GridPaperHost::script_effect &&
               GridPaperHost::script_effect("GridPaper", &arguments, kGridPaperToken);
    }
    case 4:
        return DescribePayload(channel);
    default:
        return false;
    }
}

void bind_grid_paper_script_handlers()
{
    bind_script_handler("proc_grid_paper", proc_grid_paper);
}
