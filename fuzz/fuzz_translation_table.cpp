// The character translation table from its resource bytes: 512 bytes of
// tables, then two escape lists. Oracle: a refused resource leaves no table;
// an accepted one gives, for every byte, either no escape string or a
// terminated one inside its list, and translating text keeps fixed strings
// within their capacity, terminated, without zero bytes, and counted right.
#include "FuzzSupport.h"

#include "ZkCore/TZkString.h"

#include <cstring>
#include <string>

namespace
{
constexpr size_t kMostResourceBytes = 4096;

void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("translation_table", what);
}

// Every byte value but the terminator, so that each table entry is used.
std::string AllBytes()
{
    std::string text;
    for (int b = 1; b < 256; ++b)
        text.push_back(char(b));
    return text;
}

void CheckTranslated(TZkString& s, uint32_t capacity, const char* what)
{
    const uint32_t length = s.GetByteLength();
    Check(length <= capacity, std::string(what) + ": text beyond its capacity");
    Check(s.GetString()[length] == 0, std::string(what) + ": text not terminated");
    Check(std::strlen(s.GetString()) == length, std::string(what) + ": a zero byte inside the text");
    Check(s.GetCharCount() == length, std::string(what) + ": character count differs from the bytes");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMostResourceBytes)
        size = kMostResourceBytes;
    bool accepted = InitAsciiTranslationTable(data, uint32_t(size));
    TZkAsciiTranslationTable* table = GetAsciiTranslationTable();
    Check(accepted == (table != nullptr), "the table's presence does not follow the answer");
    if (!table)
        return 0;

    for (int direction = 0; direction < 2; ++direction)
    {
        const bool second = direction == 1;
        for (int b = 0; b < 256; ++b)
            if (const char* escape = table->FindEscapeChar(uint8_t(b), second))
                Check(std::strlen(escape) < 256, "an escape string longer than its list");

        const std::string all = AllBytes();
        TZkString255 wide(all.c_str());
        wide.TranslateAscii(second);
        CheckTranslated(wide, 255, "255-byte string");

        TZkString15 narrow(all.c_str() + 96);
        narrow.TranslateAscii(second);
        CheckTranslated(narrow, 15, "15-byte string");

        TZkDynamicString grown(all.c_str());
        grown.TranslateAscii(second);
        CheckTranslated(grown, grown.GetByteLength(), "dynamic string");
    }
    FreeAsciiTranslationTable();
    return 0;
}
