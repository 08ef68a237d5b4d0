// A string file read into string tables, plain and with the product's
// names and mnemonics handled. Oracle: when the file is whole, the plain
// table holds each accepted string (the last one of its category and key)
// with its text and its place in its category element.
#include "FuzzSupport.h"

#include "UXUtility/StringTable.h"
#include "UXUtility/XML.h"

#include <cctype>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Halvane::Tavrin::Utility::String::Table;
using Halvane::Tavrin::Utility::XML::Document;
using Halvane::Tavrin::Utility::XML::Node;

namespace
{
struct Expected
{
    std::wstring text;
    uint32_t index;
};

// The first of each placeholder becomes the name the services give.
void Brand(std::wstring& text)
{
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"{ShortProductName}", L"Tavrin"},
        {L"{SimpleProductName}", L"Tavrin Paint"},
        {L"{FullProductName}", L"Halvane Tavrin Paint"},
        {L"{CopyrightYear}", L"2026"},
        {L"{betatag}", L""}};
    for (const auto& [placeholder, name] : names)
    {
        size_t at = text.find(placeholder);
        if (at != std::wstring::npos)
            text.replace(at, std::wcslen(placeholder), name);
    }
}

// The strings as the file format defines them, from the tree in document
// order: a string belongs to the category element read last before it.
std::map<std::pair<std::wstring, std::wstring>, Expected> ExpectedStrings(const Node* root)
{
    std::map<std::pair<std::wstring, std::wstring>, Expected> strings;
    std::wstring category;
    bool inCategory = false;
    uint32_t next = 0;
    std::vector<const Node*> pending{root};
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        for (size_t i = node->children.size(); i-- > 0;)
            pending.push_back(node->children.at(i));
        const auto& attributes = node->attributes;
        if (node->name == "category")
        {
            if (!attributes["key"].empty())
            {
                category = utf8_to_w(attributes["key"]);
                inCategory = true;
                next = 0;
            }
            continue;
        }
        if (node->name != "string" || !inCategory || attributes["key"].empty() || !attributes.has("value"))
            continue;
        if (!attributes["os"].empty() && attributes["os"] != "mac")
            continue;
        std::wstring text = utf8_to_w(attributes["value"]);
        if (attributes["branded"] == "true")
            Brand(text);
        strings[{category, utf8_to_w(attributes["key"])}] = Expected{text, next++};
    }
    return strings;
}

// True when the text names no encoding, or UTF-8.
bool DeclaredUTF8(const std::string& text)
{
    if (text.compare(0, 5, "<?xml") != 0)
        return true;
    std::string declaration = text.substr(0, text.find("?>"));
    size_t named = declaration.find("encoding");
    if (named == std::string::npos)
        return true;
    std::string rest = declaration.substr(named);
    for (char& c : rest)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t quote = rest.find_first_of("\"'");
    return quote != std::string::npos && rest.compare(quote + 1, 5, "utf-8") == 0 &&
           quote + 6 < rest.size() && rest[quote + 6] == rest[quote];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Fuzz::InstallServices(), true);
    (void)ready;
    TZkStringUTF8 path(Fuzz::WriteFile("strings.xml", data, size).c_str());

    Table plain;
    bool loaded = plain.load(path, false, false);
    Table branded;
    if (branded.load(path, true, true) != loaded)
        Fuzz::Fail("string_table", "the same file loads once and fails once");

    // The table reads every file as UTF-8, the tree as its declaration says.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!loaded || !DeclaredUTF8(text))
        return 0;
    Document document;
    if (!document.loadFromMemory(text))
        return 0;
    for (const auto& [where, expected] : ExpectedStrings(document.getRoot()))
    {
        const auto& [category, key] = where;
        bool found = false;
        std::wstring text = plain.getString(category, key, found);
        if (!found || !plain.stringExists(category, key) || !branded.stringExists(category, key))
            Fuzz::Fail("string_table",
                       "a string of the file is missing: " + w_to_utf8(category) + "|" + w_to_utf8(key));
        if (text != expected.text)
            Fuzz::Fail("string_table", "a string has another text: " + w_to_utf8(key));
        if (plain.getIndex(category, key) != expected.index)
            Fuzz::Fail("string_table", "a string has another index: " + w_to_utf8(key));
        if (plain.getKey(category, expected.index).empty())
            Fuzz::Fail("string_table", "no key answers a string's index: " + w_to_utf8(key));
    }
    return 0;
}
