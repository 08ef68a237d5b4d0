#include "SessionMetaTokens.h"

#include "Parse.h"
#include "Playback.h"
#include "Recorder.h"
#include "ScripIn.h"
#include "ScripOut.h"
#include "ScriptList.h"
#include "ScriptRegistry.h"
#include "Session.h"
#include "TokenStream.h"

#include "Platform/DateTime/DateTime.h"
#include "Source/BrushLibrary/BrushFilePreference.h"
#include "Source/BrushParameters/BrushSeed.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Utility/Random.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cmath>
#include <cstring>

bool (*playback_marquee_rect)(Rect* area) = nullptr;

namespace
{
constexpr short kCurrentScriptVersion = 6;

void PutHeader(session_channel* channel, short token, int32_t length)
{
    token_header h{token, 0, length};
    token_put_inner(channel, &h, sizeof h, kFieldHeader);
}

void BroadcastHeader(short token, int32_t length)
{
    token_header h{token, 0, length};
    token_put(&h, sizeof h, kFieldHeader);
}

// Tokens 11 and 12: seven 16-bit fields.
bool DateToken(short mode, session_channel* channel, token_header* header, char** text, short token,
               const char* keyword)
{
    short fields[7];
    switch (mode)
    {
    case 1:
    {
        DateTimeRec when;
        if (!string2DTR(text, &when) || !assure_eol(text))
            return false;
        short values[7] = {when.year,   when.month,  when.day,      when.hour,
                           when.minute, when.second, when.dayOfWeek};
        PutHeader(channel, token, kTokenHeaderBytes + 14);
        token_put_inner(channel, values, sizeof values, kField16);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const int32_t start = get_session_offset(channel);
        if (session_get_bytes(channel, fields, sizeof fields, kField16) != 0)
            return false;
        if (mode == 4)
        {
            // Year, month, day, hour, minute, second, day of the week.
            static const int16_t kRanges[7][2] = {{1904, 2040}, {1, 12}, {1, 31}, {0, 23},
                                                  {0, 59},      {0, 59}, {1, 7}};
            for (int16_t i = 0; i < 7; ++i)
                add_sl_short(int16_t(237 + i), start + 2 * i, kRanges[i][0], kRanges[i][1]);
        }
        if (mode == 2)
        {
            DateTimeRec when{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
            unsigned char pascal[256];
            DTR2string(&when, pascal);
            std::string date(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
            return script_printf("%s %s\n", keyword, date.c_str()) != EOF;
        }
        return true;
    }
    default:
        (void)header;
        return true;
    }
}

constexpr short kAlertTooManyPlaybacks = 557;

// The current document's selection rectangle when it is a marquee.
bool MarqueeRect(Rect* area)
{
    if (playback_marquee_rect)
        return playback_marquee_rect(area);
    return canvas_main_buffer && SelectionEdges::SelectionBounds(canvas_main_buffer, area);
}

// Tokens 13, 47 and 81: one Pascal-string field.
bool StringToken(short mode, session_channel* channel, char** text, short token, const char* keyword,
                 int16_t label, unsigned char* name = nullptr)
{
    switch (mode)
    {
    case 1:
    {
        unsigned char pascal[258] = {};
        if (!input_qstring(text, pascal) || !assure_eol(text))
            return false;
        rec_pascal_string_direct(channel, token, pascal);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const int32_t start = get_session_offset(channel);
        unsigned char pascal[256];
        if (session_get_pstring2(channel, pascal) != 0)
            return false;
        if (mode == 4)
            add_sl_pascal_string(label, start, get_session_offset(channel) - start);
        if (name)
            std::memcpy(name, pascal, size_t(pascal[0]) + 1);
        if (mode == 2)
        {
            std::string s(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
            return script_printf("%s \"%s\"\n", keyword, s.c_str()) != EOF;
        }
        return true;
    }
    default:
        return true;
    }
}

bool proc_start_time(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    if (mode == 0)
        return register_token_row(11, proc_start_time);
    return DateToken(mode, channel, header, text, 11, "start_time");
}

bool proc_end_time(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    if (mode == 0)
        return register_token_row(12, proc_end_time);
    return DateToken(mode, channel, header, text, 12, "end_time");
}

bool proc_artist_name(short mode, session_channel* channel, token_header*, char** text, bool)
{
    if (mode == 0)
        return register_token_row(13, proc_artist_name);
    return StringToken(mode, channel, text, 13, "artist_name", 244);
}

bool proc_instruction_string(short mode, session_channel* channel, token_header*, char** text, bool)
{
    if (mode == 0)
        return register_token_row(81, proc_instruction_string);
    return StringToken(mode, channel, text, 81, "instruction_string", 247);
}

// Plays the named script nested in the running one.
bool proc_playback(short mode, session_channel* channel, token_header*, char** text, bool)
{
    if (mode == 0)
        return register_token_row(47, proc_playback);
    unsigned char name[256];
    if (!StringToken(mode, channel, text, 47, "playback_session", 245, name))
        return false;
    if (mode != 3)
        return true;
    if (playback_depth() >= kMostNestedPlaybacks)
    {
        stop_alert(kAlertTooManyPlaybacks);
        return false;
    }
    auto* pbs = reinterpret_cast<playback_state*>(text);
    // A look's script, read from memory, plays nothing.
    if (channel->mode != kLibraryChannel)
        return true;
    if (name[0] > 31)
        name[0] = 31;
    short scriptNo = Halvane::Tavrin::Content::LookupNamedScript(name);
    if (scriptNo >= 0)
        playback_init(scriptNo, pbs ? pbs->kind : 1);
    return true;
}

// The shared generator's state, then the brush seed; older scripts carry
// the first value alone (12 bytes).
bool proc_start_rnd(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    int32_t values[2];
    switch (mode)
    {
    case 0:
        return register_token_row(105, proc_start_rnd);
    case 1:
    {
        if (!kw_long(text, nullptr, &values[0], 1, 0))
            return false;
        bool second = false;
        if (!assure_eol(text))
        {
            err_abort = 0;
            err_code = 0;
            if (!kw_long(text, nullptr, &values[1], 1, 0) || !assure_eol(text))
                return false;
            second = true;
        }
        seed = values[0];
        random_going = true;
        if (second)
            set_new_brush_seed(values[1]);
        int32_t out[2] = {seed.load(), get_new_brush_seed()};
        PutHeader(channel, 105, kTokenHeaderBytes + 8);
        token_put_inner(channel, out, sizeof out, kField32Fixed);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const bool both = header && header->length >= kTokenHeaderBytes + 8;
        const int32_t start = get_session_offset(channel);
        if (session_get_bytes(channel, values, short(both ? 8 : 4), kField32Fixed) != 0)
            return false;
        if (mode == 4)
            for (int32_t i = 0; i < (both ? 2 : 1); ++i)
                add_sl_long(246, start + 4 * i, 1, 0);
        if (mode == 2)
            return (both ? script_printf("start_random %ld %ld\n", long(values[0]), long(values[1]))
                         : script_printf("start_random %ld\n", long(values[0]))) != EOF;
        if (mode == 3)
        {
            seed = values[0];
            random_going = true;
            if (both)
                set_new_brush_seed(values[1]);
            int32_t out[2] = {seed.load(), get_new_brush_seed()};
            BroadcastHeader(105, kTokenHeaderBytes + 8);
            token_put(out, sizeof out, kField32Fixed);
        }
        return true;
    }
    default:
        return true;
    }
}

bool proc_playback_reference(short mode, session_channel* channel, token_header*, char** text, bool)
{
    short r[4];
    switch (mode)
    {
    case 0:
        return register_token_row(54, proc_playback_reference);
    case 1:
    {
        const char* names[4] = {"top", "left", "bottom", "right"};
        for (int i = 0; i < 4; ++i)
            if (!kw_short(text, names[i], &r[i], -32767, 32767))
                return false;
        if (!assure_eol(text))
            return false;
        PutHeader(channel, 54, kTokenHeaderBytes + 8);
        token_put_inner(channel, r, sizeof r, kField16);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const int32_t start = get_session_offset(channel);
        if (session_get_bytes(channel, r, sizeof r, kField16) != 0)
            return false;
        if (mode == 4)
            for (int16_t i = 0; i < 4; ++i)
                add_sl_short(int16_t(82 + i), start + 2 * i, 1, 0);
        if (mode == 2)
            return script_printf("playback_reference_rectangle top %d left %d bottom %d right %d\n", r[0],
                                 r[1], r[2], r[3]) != EOF;
        if (mode == 3)
        {
            auto* pbs = reinterpret_cast<playback_state*>(text);
            Rect target;
            Rect recorded{r[0], r[1], r[2], r[3]};
            if (pbs && MarqueeRect(&target))
                set_playback_remapping(pbs, recorded, target);
            else if (pbs)
                pbs->remap = 0;
            BroadcastHeader(54, kTokenHeaderBytes + 8);
            token_put(r, sizeof r, kField16);
        }
        return true;
    }
    default:
        return true;
    }
}

// The writer prints the angle in radians as a quoted decimal; the reader
// takes that form (and a plain 16.16 integer, as older text had it).
bool proc_view_rot_angle(short mode, session_channel* channel, token_header*, char** text, bool)
{
    int32_t angle;
    switch (mode)
    {
    case 0:
        return register_token_row(80, proc_view_rot_angle);
    case 1:
    {
        skwhit(text);
        if (**text == '"')
        {
            ++*text;
            // The nearest 16.16 value: the printed six decimals are finer
            // than 1/65536, so every printed angle, negative ones too,
            // reads back into the value it was printed from.
            double d;
            if (!getdouble(text, &d))
            {
                err_code = 9;
                err_abort = 1;
                return false;
            }
            const double fixed = std::nearbyint(d * 65536.0);
            if (!(fixed >= -2147483648.0 && fixed <= 2147483647.0))
            {
                err_code = 7;
                err_abort = 1;
                return false;
            }
            const int v = int(fixed);
            if (**text != '"')
            {
                err_code = 9;
                err_abort = 1;
                return false;
            }
            ++*text;
            angle = v;
        }
        else if (!kw_long(text, nullptr, &angle, 1, 0))
            return false;
        if (!assure_eol(text))
            return false;
        PutHeader(channel, 80, kTokenHeaderBytes + 4);
        token_put_inner(channel, &angle, 4, kField32Fixed);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const int32_t start = get_session_offset(channel);
        if (session_get_bytes(channel, &angle, 4, kField32Fixed) != 0)
            return false;
        // 0 to just above 2 pi, a degree a step.
        if (mode == 4)
            add_sl_slider_fixed(248, start, 0, 411776, 1143, 5);
        if (mode == 2)
            return script_printf("view_rot_angle \"%f\"\n", double(angle) / 65536.0) != EOF;
        return true;
    }
    default:
        return true;
    }
}

bool proc_is_tavrin_3(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(132, proc_is_tavrin_3);
    case 1:
        PutHeader(channel, 132, kTokenHeaderBytes);
        return true;
    case 2:
        return script_output("is_tavrin_3\n") != EOF;
    case 3:
        if (auto* pbs = reinterpret_cast<playback_state*>(text))
            pbs->version_3_script = 1;
        rec_token(132);
        return true;
    default:
        return true;
    }
}

bool proc_script_version_number(short mode, session_channel* channel, token_header*, char** text, bool)
{
    short v;
    switch (mode)
    {
    case 0:
        return register_token_row(263, proc_script_version_number);
    case 1:
        if (!kw_short(text, "version", &v, 1, GetScriptVersionNumber()) || !assure_eol(text))
            return false;
        rec_script_version_number_direct(channel, v);
        return true;
    case 2:
    case 3:
    case 4:
    {
        const int32_t start = get_session_offset(channel);
        if (session_get_bytes(channel, &v, 2, kField16) != 0)
            return false;
        if (mode == 4)
            add_sl_short(446, start, 1, GetScriptVersionNumber());
        if (mode == 2)
            return script_printf("script_version_number version %d\n", v) != EOF;
        if (mode == 3)
        {
            if (auto* pbs = reinterpret_cast<playback_state*>(text))
            {
                pbs->version_3_script = 1;
                pbs->script_version = v;
            }
            BroadcastHeader(263, kTokenHeaderBytes + 2);
            token_put(&v, 2, kField16);
            if (v >= 6)
                assure_tavrin6_brush_file();
        }
        return true;
    }
    default:
        return true;
    }
}
} // namespace

short GetScriptVersionNumber()
{
    return kCurrentScriptVersion;
}

void bind_session_meta_handlers()
{
    bind_script_handler("proc_start_time", proc_start_time);
    bind_script_handler("proc_end_time", proc_end_time);
    bind_script_handler("proc_artist_name", proc_artist_name);
    bind_script_handler("proc_instruction_string", proc_instruction_string);
    bind_script_handler("proc_playback_reference", proc_playback_reference);
    bind_script_handler("proc_view_rot_angle", proc_view_rot_angle);
    bind_script_handler("proc_is_tavrin_3", proc_is_tavrin_3);
    bind_script_handler("proc_script_version_number", proc_script_version_number);
    bind_script_handler("proc_playback", proc_playback);
    bind_script_handler("proc_start_rnd", proc_start_rnd);
}
