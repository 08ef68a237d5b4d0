#include "ScripIn.h"

#include "Parse.h"
#include "Recorder.h"
#include "ScriptRegistry.h"

#include "Platform/DateTime/DateTime.h"
#include "Source/Contents/Recording/SimpleParams.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

FILE* parm = nullptr;
int32_t lnumber = 0;
short err_code = 0;
uint8_t err_abort = 0;
bool scriptin_line_too_long = false;

namespace
{
constexpr int kBucketCount = 47;

struct KeywordNode
{
    uint16_t hash;
    short index;
    std::string text;
};

std::vector<std::vector<KeywordNode>>* buckets = nullptr;

void Fail(short code)
{
    err_code = code;
    err_abort = 1;
}

inline bool AtLineEnd(const char* p)
{
    return *p == '\r' || *p == 0;
}

// The check of a given word: status 17 when none follows, 18 for another.
bool KeywordCheck(char** cursor, const char* word)
{
    skwhit(cursor);
    char found[kIdentifierKept + 1];
    if (AtLineEnd(*cursor) || !getid(cursor, found, false))
    {
        bad_kw(word);
        return false;
    }
    if (std::strcmp(found, word) != 0)
    {
        wrong_kw(word, found);
        return false;
    }
    skwhit(cursor);
    return true;
}

// The common form of the number fields: the optional name, the number, the
// blanks behind it.
template <class T, class Read> bool NumberField(char** cursor, const char* name, T* out, Read read)
{
    if (name && !KeywordCheck(cursor, name))
        return false;
    skwhit(cursor);
    if (AtLineEnd(*cursor))
    {
        Fail(6);
        return false;
    }
    if (!read(cursor, out))
    {
        Fail(7);
        return false;
    }
    skwhit(cursor);
    return true;
}

template <class T> void Clamp(T* value, T min, T max)
{
    if (max < min)
        return;
    if (*value < min)
        *value = min;
    else if (*value > max)
        *value = max;
}

// The integer part of d × 65536 + 0.5, when it is a 32-bit number.
bool ToFixed(double d, int32_t* out)
{
    double f = std::trunc(d * 65536.0 + 0.5);
    if (!(f >= -2147483648.0 && f <= 2147483647.0))
        return false;
    *out = int32_t(f);
    return true;
}

void LineAlert(short item)
{
    char number[24];
    std::snprintf(number, sizeof number, "%ld", long(lnumber));
    _ParamText(TZkStringUTF8(GetListText(10, item)), TZkStringUTF8(number), TZkStringUTF8(kParamTextNotSet),
               TZkStringUTF8(kParamTextNotSet));
    stop_alert(111, 129, TZkStringUTF8(), 0);
}

bool EndImport(bool result);

// The meter ends before the alert shows.
bool AlertAndFail(short item)
{
    wk_done();
    LineAlert(item);
    term_scriptin_hash_table();
    parm = nullptr;
    return false;
}

bool EndImport(bool result)
{
    wk_done();
    term_scriptin_hash_table();
    parm = nullptr;
    return result;
}
} // namespace

bool init_scriptin_hash_table()
{
    term_scriptin_hash_table();
    buckets = new std::vector<std::vector<KeywordNode>>(kBucketCount);
    for (short i = 0; kw_table && i < n_kw_table; ++i)
    {
        std::string text = kw_table[i].getKeyword();
        if (text.empty())
            break;
        if (text[0] == '(')
            continue;
        short index = i;
        if (text[0] == '[')
        {
            int n = 0;
            if (std::sscanf(text.c_str() + 1, "%d", &n) == 1)
                index = short(n);
            size_t close = text.find(']');
            text = close == std::string::npos ? std::string() : text.substr(close + 1);
        }
        uint16_t hash = scriptin_hash_function(text.c_str());
        (*buckets)[hash % kBucketCount].push_back({hash, index, text});
    }
    return true;
}

void term_scriptin_hash_table()
{
    delete buckets;
    buckets = nullptr;
}

uint16_t scriptin_hash_function(const char* keyword)
{
    uint16_t h = 0;
    for (const char* p = keyword; *p; ++p)
        h = uint16_t(uint16_t((h << 3) | (h >> 13)) + uint16_t(static_cast<signed char>(*p)));
    return uint16_t(h & 0x7FFF);
}

bool lookup_opcode(const char* keyword, short* index)
{
    if (!buckets)
        return false;
    uint16_t hash = scriptin_hash_function(keyword);
    for (const KeywordNode& node : (*buckets)[hash % kBucketCount])
        if (node.hash == hash && node.text == keyword)
        {
            *index = node.index;
            return true;
        }
    return false;
}

void init_scriptin_stream(FILE* stream)
{
    parm = stream;
}

void term_scriptin_stream()
{
    parm = nullptr;
}

bool getline_scriptin(FILE* stream, char* buffer, short max)
{
    int n = 0;
    scriptin_line_too_long = false;
    // One lock for the line rather than one per character: reading a
    // character is most of the reader's work otherwise.
    flockfile(stream);
    for (;;)
    {
        int c = getc_unlocked(stream);
        if (c == EOF)
            break;
        if (c == '\r' || c == '\n')
        {
            if (c == '\r')
            {
                int next = getc_unlocked(stream);
                if (next != '\n' && next != EOF)
                    std::ungetc(next, stream);
            }
            break;
        }
        if (n < max)
            buffer[n++] = char(c);
        else
            // Read on to the line's end, so that the rest is not taken
            // for the next line.
            scriptin_line_too_long = true;
    }
    funlockfile(stream);
    // A last line without its terminator ends like any other.
    buffer[n] = '\r';
    buffer[n + 1] = 0;
    return !std::feof(stream) && !std::ferror(stream);
}

bool continuation_line(char** cursor, char* buffer, const char* keyword)
{
    if (!parm)
    {
        Fail(23);
        return false;
    }
    bool more = getline_scriptin(parm, buffer, kScriptLineLimit);
    ++lnumber;
    if (scriptin_line_too_long)
    {
        Fail(kStatusLineTooLong);
        return false;
    }
    // The last line of a file may lack its terminator: it still counts.
    if (!more && buffer[0] == '\r')
    {
        Fail(19);
        return false;
    }
    *cursor = buffer;
    skwhit(cursor);
    char found[kIdentifierKept + 1];
    if (AtLineEnd(*cursor) || !getid(cursor, found, false))
    {
        Fail(1);
        return false;
    }
    skwhit(cursor);
    if (std::strcmp(found, keyword) != 0)
    {
        Fail(20);
        return false;
    }
    return true;
}

bool kw_next(char** cursor, const char* word)
{
    return KeywordCheck(cursor, word);
}

bool kw_optional(char** cursor, const char* word)
{
    skwhit(cursor);
    if (AtLineEnd(*cursor))
        return false;
    char* before = *cursor;
    char found[kIdentifierKept + 1];
    if (!getid(cursor, found, false))
    {
        bad_kw(word);
        return false;
    }
    if (std::strcmp(found, word) != 0)
    {
        *cursor = before;
        return false;
    }
    skwhit(cursor);
    return true;
}

bool kw_short(char** cursor, const char* name, short* value, short min, short max)
{
    short v;
    if (!NumberField(cursor, name, &v, [](char** c, short* o) { return getshort(c, o); }))
        return false;
    *value = v;
    Clamp(value, min, max);
    return true;
}

bool kw_int(char** cursor, const char* name, int* value, int min, int max)
{
    int v;
    if (!NumberField(cursor, name, &v, [](char** c, int* o) { return getint(c, o); }))
        return false;
    *value = v;
    Clamp(value, min, max);
    return true;
}

bool kw_long(char** cursor, const char* name, int32_t* value, int32_t min, int32_t max)
{
    int32_t v;
    if (!NumberField(cursor, name, &v, [](char** c, int32_t* o) { return getlong(c, o); }))
        return false;
    *value = v;
    Clamp(value, min, max);
    return true;
}

bool kw_fixed(char** cursor, const char* name, int* value, double min, double max)
{
    double d;
    if (!NumberField(cursor, name, &d, [](char** c, double* o) { return getdouble(c, o); }))
        return false;
    int32_t v;
    if (!ToFixed(d, &v))
    {
        Fail(7);
        return false;
    }
    if (min <= max)
    {
        int32_t lo, hi;
        if (!ToFixed(min, &lo))
            lo = min < 0 ? INT32_MIN : INT32_MAX;
        if (!ToFixed(max, &hi))
            hi = max < 0 ? INT32_MIN : INT32_MAX;
        Clamp(&v, lo, hi);
    }
    *value = v;
    return true;
}

bool kw_double(char** cursor, const char* name, double* value, double min, double max)
{
    double v;
    if (!NumberField(cursor, name, &v, [](char** c, double* o) { return getdouble(c, o); }))
        return false;
    *value = v;
    Clamp(value, min, max);
    return true;
}

bool kw_float(char** cursor, const char* name, float* value, float min, float max)
{
    float v;
    if (!NumberField(cursor, name, &v, [](char** c, float* o) { return getfloat(c, o); }))
        return false;
    *value = v;
    Clamp(value, min, max);
    return true;
}

bool assure_eol(char** cursor)
{
    skwhit(cursor);
    if (AtLineEnd(*cursor))
        return true;
    Fail(12);
    return false;
}

bool input_qstring(char** cursor, TZkStringUTF8& text)
{
    skwhit(cursor);
    if (AtLineEnd(*cursor))
    {
        text = TZkStringUTF8();
        Fail(8);
        return false;
    }
    if (!getqstring(cursor, text))
    {
        Fail(9);
        return false;
    }
    skwhit(cursor);
    return true;
}

bool input_qstring(char** cursor, unsigned char* pascal)
{
    TZkStringUTF8 text;
    bool ok = input_qstring(cursor, text);
    pascal[0] = 0;
    text.ToPPtr(pascal);
    return ok;
}

bool string2DTR(char** cursor, DateTimeRec* when)
{
    if (!KeywordCheck(cursor, "date"))
        return false;
    DateTimeRec now;
    GetTime(&now);
    DateTimeRec r = now;
    DateCacheRecord cache;
    InitDateCache(&cache);
    long used = 0;
    long left = long(std::strcspn(*cursor, "\r"));
    if (StringToDate(*cursor, left, &cache, &used, &r) & 0x8C00)
    {
        r.year = now.year;
        r.month = now.month;
        r.day = now.day;
        r.dayOfWeek = now.dayOfWeek;
    }
    else
        *cursor += used;
    skwhit(cursor);
    char* before = *cursor;
    char found[kIdentifierKept + 1];
    bool timed = !AtLineEnd(*cursor) && getid(cursor, found, false) && std::strcmp(found, "time") == 0;
    r.hour = now.hour;
    r.minute = now.minute;
    r.second = now.second;
    if (timed)
    {
        skwhit(cursor);
        left = long(std::strcspn(*cursor, "\r"));
        DateTimeRec t = r;
        if (!(StringToTime(*cursor, left, &cache, &used, &t) & 0x8C00))
        {
            r.hour = t.hour;
            r.minute = t.minute;
            r.second = t.second;
            *cursor += used;
        }
    }
    else
        *cursor = before;
    skip_through_eol(cursor);
    *when = r;
    return true;
}

void input_long_parameter(session_channel* channel, char* text, short parameter, SliderParameterType type)
{
    char** cursor = &text;
    skwhit(cursor);
    if (AtLineEnd(*cursor))
        return Fail(6);
    int32_t value = 0;
    switch (type)
    {
    case kSliderPercent:
    {
        short s;
        if (!getshort(cursor, &s))
            return Fail(7);
        if (s < 0)
            return Fail(13);
        value = int32_t(std::trunc(s / 100.0 * 65536.0 + 0.5));
        if (!KeywordCheck(cursor, "percent"))
            return;
        break;
    }
    case kSliderDegrees:
    {
        short s;
        if (!getshort(cursor, &s))
            return Fail(7);
        // Whole degrees to 16.16 radians.
        value = int32_t(std::trunc(double(s) * 65536.0 / 3754925.0 * 65536.0));
        if (!KeywordCheck(cursor, "degrees"))
            return;
        break;
    }
    case kSliderDecimal:
    {
        double d;
        if (!getdouble(cursor, &d) || !ToFixed(d, &value))
            return Fail(7);
        break;
    }
    case kSliderWhole:
    {
        int32_t w;
        if (!getlong(cursor, &w))
            return Fail(7);
        value = int32_t(uint32_t(w) << 16);
        break;
    }
    default:
        break;
    }
    skwhit(cursor);
    if (!AtLineEnd(*cursor))
        return Fail(12);
    rec_long_parameter_change_direct(channel, parameter, value);
}

void input_short_parameter(session_channel* channel, char* text, short parameter)
{
    char** cursor = &text;
    skwhit(cursor);
    short value;
    if (!getshort(cursor, &value))
        return Fail(7);
    skwhit(cursor);
    if (!AtLineEnd(*cursor))
        return Fail(12);
    rec_short_parameter_change_direct(channel, parameter, value);
}

void input_checkbox(session_channel* channel, char* text, short parameter)
{
    char** cursor = &text;
    skwhit(cursor);
    char word[kIdentifierKept + 1];
    short value;
    if (!getid(cursor, word, false))
        return Fail(14);
    if (std::strcmp(word, "checked") == 0)
        value = 1;
    else if (std::strcmp(word, "unchecked") == 0)
        value = 0;
    else
        return Fail(14);
    skwhit(cursor);
    if (!AtLineEnd(*cursor))
        return Fail(12);
    rec_short_parameter_change_direct(channel, parameter, value);
}

void bad_kw(const char*)
{
    Fail(17);
}

void wrong_kw(const char*, const char*)
{
    Fail(18);
}

bool input_hex_block(uint8_t* bytes, int32_t count)
{
    char buffer[kScriptLineBuffer];
    int32_t got = 0;
    while (got < count)
    {
        char* p = nullptr;
        if (!continuation_line(&p, buffer, "hex_data"))
            return false;
        while (got < count && !AtLineEnd(p))
        {
            if (!gethexbyte(&p, bytes + got))
            {
                Fail(22);
                return false;
            }
            ++got;
            skwhit(&p);
        }
    }
    return true;
}

bool input_string_block(std::vector<uint8_t>& out, int32_t count, const char* keyword)
{
    char buffer[kScriptLineBuffer];
    int32_t got = 0;
    while (got < count)
    {
        char* p = nullptr;
        if (!continuation_line(&p, buffer, keyword))
            return false;
        while (got < count && !AtLineEnd(p))
        {
            if (static_cast<unsigned char>(*p) < 32)
            {
                Fail(22);
                return false;
            }
            out.push_back(static_cast<uint8_t>(*p++));
            ++got;
            // Only blanks separate the characters: a control character
            // is refused, not skipped.
            while (*p == ' ')
                ++p;
        }
    }
    return true;
}

bool text_stream_to_session(session_channel* channel, FILE* stream)
{
    if (!stream || !init_scriptin_hash_table())
        return false;
    parm = stream;
    long start = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long size = std::ftell(stream) - start;
    std::fseek(stream, start, SEEK_SET);
    double scale = 65535.0 / double(size > 0 ? size : 1);
    wk_start(w_to_utf8(GetListText(1, 242)));
    lnumber = 0;
    err_abort = 0;
    err_code = 0;
    char line[kScriptLineBuffer];
    for (;;)
    {
        if (err_abort)
        {
            err_code = 0;
            return EndImport(false);
        }
        ++lnumber;
        bool more = getline_scriptin(stream, line, kScriptLineLimit);
        if (scriptin_line_too_long)
        {
            Fail(kStatusLineTooLong);
            return AlertAndFail(3);
        }
        char* cursor = line;
        if (line[0] != '\r')
        {
            double at = double(std::ftell(stream) - start) * scale;
            if (wk_fraction(Fixed(at < 65535.0 ? at : 65535.0), true))
                return EndImport(false);
            skwhit(&cursor);
        }
        if (!AtLineEnd(cursor))
        {
            char keyword[kIdentifierKept + 1];
            if (!getid(&cursor, keyword, false))
            {
                err_code = 1;
                return AlertAndFail(1);
            }
            short index;
            if (lookup_opcode(keyword, &index))
            {
                const kw_table_entry& e = kw_table[index];
                if (!e.handler || !e.handler(1, channel, nullptr, &cursor, e.alternate != 0))
                {
                    // A continuation line too long for the reader is named
                    // like any other line.
                    bool tooLong = err_code == kStatusLineTooLong;
                    err_code = 0;
                    return tooLong ? AlertAndFail(3) : EndImport(false);
                }
            }
            else if (SimpleParam* simple = GetSimpleParamByKeyword(keyword))
                simple->Parse(channel, &cursor);
            else
            {
                err_code = 2;
                return AlertAndFail(2);
            }
        }
        if (!more)
        {
            if (err_abort)
            {
                err_code = 0;
                return EndImport(false);
            }
            return EndImport(true);
        }
    }
}

bool text_file_to_session(session_channel* channel, const TZkStringUTF8& path)
{
    FILE* stream = std::fopen(path.GetUTF8(), "rb");
    if (!stream)
        return false;
    bool ok = text_stream_to_session(channel, stream);
    std::fclose(stream);
    return ok;
}
