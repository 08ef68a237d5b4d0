#include "ScriptTextFields.h"

#include "Source/Workspace/DisplayNames.h"

#include <cctype>
#include <cstring>

int16_t err_code = 0;
uint8_t err_abort = 0;
FILE* ochan = nullptr;
script_list_element_proc sl_elt_proc = nullptr;
int32_t sl_index = 0;
int16_t script_group_level = 1;

namespace
{
enum : int16_t
{
    kStatusValueMissing = 6,
    kStatusNotANumber = 7,
    kStatusTextRemains = 12,
    kStatusWordMissing = 17,
    kStatusOtherWord = 18,
};

constexpr char kLineEnd = '\r';
constexpr int16_t kLabelList = 24;

bool Fail(int16_t code)
{
    err_code = code;
    err_abort = 1;
    return false;
}

bool AtLineEnd(const char* p)
{
    return *p == kLineEnd || *p == '\0';
}

void SkipBlanks(char** text)
{
    while (**text == ' ' || **text == '\t')
        ++*text;
}

// An identifier: a letter or underscore, then letters, digits and
// underscores. Its length, 0 when none begins here.
size_t IdentifierLength(const char* p)
{
    if (!(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_'))
        return 0;
    size_t n = 1;
    while (std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_')
        ++n;
    return n;
}

bool KeywordCheck(char** text, const char* word)
{
    SkipBlanks(text);
    const size_t n = AtLineEnd(*text) ? 0 : IdentifierLength(*text);
    if (n == 0)
        return Fail(kStatusWordMissing);
    if (std::strlen(word) != n || std::strncmp(*text, word, n) != 0)
        return Fail(kStatusOtherWord);
    *text += n;
    SkipBlanks(text);
    return true;
}

// A signed decimal number that fits 16 bits.
bool GetShort(char** text, int16_t* value)
{
    const char* p = *text;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
    {
        v = v * 10 + (*p++ - '0');
        if (v > 32768)
            return false;
    }
    v = negative ? -v : v;
    if (v > 32767)
        return false;
    *value = int16_t(v);
    *text = const_cast<char*>(p);
    return true;
}
} // namespace

bool kw_short(char** text, const char* name, int16_t* value, int16_t minimum, int16_t maximum)
{
    if (name && !KeywordCheck(text, name))
        return false;
    SkipBlanks(text);
    if (AtLineEnd(*text))
        return Fail(kStatusValueMissing);
    int16_t v = 0;
    if (!GetShort(text, &v))
        return Fail(kStatusNotANumber);
    SkipBlanks(text);
    if (minimum <= maximum)
        v = v < minimum ? minimum : (v > maximum ? maximum : v);
    *value = v;
    return true;
}

bool assure_eol(char** text)
{
    SkipBlanks(text);
    return AtLineEnd(*text) ? true : Fail(kStatusTextRemains);
}

int script_output(const char* line)
{
    return ochan ? std::fputs(line, ochan) : EOF;
}

void add_sl_short(int16_t label, int32_t offset, int16_t minimum, int16_t maximum)
{
    script_list_element element;
    GetIndexString(element.label, kLabelList, label);
    element.offset = offset;
    element.size = 2;
    element.kind = 5;
    element.group_level = script_group_level;
    element.short_min = minimum;
    element.short_max = maximum;
    if (sl_elt_proc)
        sl_elt_proc(element, sl_index);
    ++sl_index;
}
