#include "ScripOut.h"

#include "ScriptRegistry.h"
#include "Session.h"

#include "Platform/DateTime/DateTime.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Contents/Recording/SimpleParams.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Utility/FixedMath.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

FILE* ochan = nullptr;
bool script_output_refused = false;

namespace
{
bool Walk(session_channel* channel, uint32_t size, FILE* out, bool trailingBlankLine)
{
    // The caller closes out after the walk: ochan must not go on naming it.
    FILE* previous = ochan;
    ochan = out;
    double scale = 65535.0 / double(size ? size : 1);
    wk_start(w_to_utf8(GetListText(1, 241)));
    bool whole = true;
    token_header header;
    while (session_get_bytes(channel, &header, sizeof header, kFieldHeader) == 0)
    {
        double at = double(uint32_t(get_session_offset(channel))) * scale;
        wk_fraction(Fixed(at < 65535.0 ? at : 65535.0), true);
        script_handler handler = nullptr;
        bool printed;
        script_output_refused = false;
        bool parameterToken = header.token == 5 || header.token == 6 || header.token == 349;
        if (parameterToken && IsSimpleParam(header.parameter & 0xFF))
            printed = GetSimpleParam(header.parameter & 0xFF)->Print(channel, &header, ochan);
        else
        {
            handler = parameterToken ? parameter_handler(header) : token_handler(header.token);
            printed = handler && handler(2, channel, &header, nullptr, false);
        }
        if (!printed || script_output_refused)
        {
            whole = false;
            break;
        }
    }
    if (trailingBlankLine)
        std::fputc('\n', ochan);
    session_term(channel);
    session_free(channel);
    wk_done();
    ochan = previous;
    return whole;
}
} // namespace

int script_output(const char* line)
{
    size_t n = std::strlen(line);
    size_t shown = n && line[n - 1] == '\n' ? n - 1 : n;
    if (shown > size_t(kScriptLineLimit))
    {
        script_output_refused = true;
        return EOF;
    }
    return std::fputs(line, ochan);
}

int script_printf(const char* format, ...)
{
    // One byte more than a line may hold tells a line that is too long.
    char line[kScriptLineLimit + 3];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0 || size_t(n) >= sizeof line)
    {
        script_output_refused = true;
        return EOF;
    }
    return script_output(line);
}

void output_slider_change(const char* keyword, int32_t value, SliderParameterType type)
{
    switch (type)
    {
    case kSliderPercent:
        // The product is taken in 32 bits (wrapping), the shift arithmetic.
        script_printf("%s %d percent\n", keyword, int32_t(uint32_t(value) * 100u + 0x8000u) >> 16);
        break;
    case kSliderDegrees:
    {
        // Angles whose degrees pass 32 bits saturate there.
        const int32_t t = TruncateToInt32(double(value) * 3754925.0 / 65536.0);
        script_printf("%s %d degrees\n", keyword, int32_t((int64_t(t) + 0x8000) >> 16));
        break;
    }
    case kSliderDecimal:
        script_printf("%s %10.5f\n", keyword, double(value) / 65536.0);
        break;
    case kSliderWhole:
        script_printf("%s %d\n", keyword, int32_t(uint32_t(value) + 0x8000u) >> 16);
        break;
    default:
        break;
    }
}

void output_check_box(const char* keyword, short value)
{
    script_printf(value ? "%s checked\n" : "%s unchecked\n", keyword);
}

void output_popup(const char* keyword, short value)
{
    script_printf("%s %d\n", keyword, int(value));
}

void output_string(const char* keyword, const char* text)
{
    script_printf("%s %s\n", keyword, text);
}

void DTR2string(const DateTimeRec* when, unsigned char* pascal)
{
    unsigned long seconds;
    DateToSeconds(when, &seconds);
    Str255 date, time;
    DateString(long(seconds), abbrevDate, date, nullptr);
    TimeString(long(seconds), false, time, nullptr);
    std::string text = "date " + std::string(reinterpret_cast<const char*>(date + 1), date[0]) + " time " +
                       std::string(reinterpret_cast<const char*>(time + 1), time[0]);
    size_t n = text.size() > 255 ? 255 : text.size();
    pascal[0] = static_cast<unsigned char>(n);
    std::memcpy(pascal + 1, text.data(), n);
}

bool output_hex_block(const uint8_t* bytes, int32_t count)
{
    for (int32_t at = 0; at < count; at += 64)
    {
        char line[16 + 128 + 2] = "  hex_data  ";
        char* p = line + std::strlen(line);
        for (int32_t i = at; i < count && i < at + 64; ++i, p += 2)
            std::snprintf(p, 3, "%2.2X", unsigned(bytes[i]));
        *p++ = '\n';
        *p = 0;
        if (script_output(line) == EOF)
            return false;
    }
    return true;
}

bool session_to_text_file(short scriptNo, short kind, FILE* out, bool trailingBlankLine)
{
    session_channel* channel = session_init(session_storage_type, scriptNo, kind, nullptr);
    if (!channel)
        return false;
    uint32_t size = 0;
    if (channel->library)
        size = uint32_t(channel->library->GetScriptSize(scriptNo));
    return Walk(channel, size, out, trailingBlankLine);
}

bool session_to_text_file(const uint8_t* bytes, uint32_t length, FILE* out, bool trailingBlankLine)
{
    session_channel* channel = session_init(kMemoryChannel, bytes, int32_t(length));
    if (!channel)
        return false;
    return Walk(channel, length, out, trailingBlankLine);
}
