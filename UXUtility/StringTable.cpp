#include "StringTable.h"

#include "XML.h"

#include "Platform/Ostrand/AppServices.h"

namespace Halvane::Tavrin::Utility::String
{
namespace
{
struct StringFile
{
    const char* name;
    bool branded;
    bool stripMnemonic;
};

// Later files override earlier ones.
const StringFile kStringFiles[] = {
    {"Framework/Vrk_StringData.xml", false, false},
    {"TavrinStrings.xml", false, false},
    {"BrandedStrings.xml", true, false},
    {"StringData.xml", false, false},
    {"SubstitutionTables.xml", false, false},
    {"LocalizableConfig.xml", false, false},
};

struct ReadingContext
{
    Table* table = nullptr;
    Table::Category* category = nullptr;
    uint32_t nextIndex = 0;
    bool branded = false;
    bool stripMnemonic = false;
    std::string path;
    // Strings skipped for want of a category, reported once per file.
    int orphans = 0;
    std::wstring firstOrphan;
};

void ReplaceFirst(std::wstring& text, const std::wstring& placeholder, const std::wstring& with)
{
    size_t pos = text.find(placeholder);
    if (pos != std::wstring::npos)
        text.replace(pos, placeholder.size(), with);
}

void PutBrand(std::wstring& text)
{
    auto* brand = static_cast<Framework::IBrandServices*>(_AppServices());
    ReplaceFirst(text, L"{ShortProductName}", brand->getShortProductName());
    ReplaceFirst(text, L"{SimpleProductName}", brand->getSimpleProductName());
    ReplaceFirst(text, L"{FullProductName}", brand->getFullProductName());
    ReplaceFirst(text, L"{CopyrightYear}", brand->getCopyrightYear());
    ReplaceFirst(text, L"{betatag}", brand->getBetaTag());
}

void Log(const std::string& line)
{
    _AppServices()->addLogLine(line);
}

bool Split(const std::wstring& combined, wchar_t separator, std::wstring& category, std::wstring& key)
{
    size_t pos = combined.find(separator);
    if (pos == std::wstring::npos)
        return false;
    category = combined.substr(0, pos);
    key = combined.substr(pos + 1);
    return true;
}

// The separator as the wide character it stands for in the system encoding.
wchar_t WideSeparator(char separator)
{
    std::wstring wide = mb_to_w(std::string(1, separator));
    return wide.size() == 1 ? wide[0] : static_cast<wchar_t>(static_cast<unsigned char>(separator));
}
} // namespace

Table* Table::mpInstance = nullptr;

Table* Table::instance()
{
    if (!mpInstance)
    {
        mpInstance = new Table;
        mpInstance->initialize();
    }
    return mpInstance;
}

void Table::finalize()
{
    delete mpInstance;
    mpInstance = nullptr;
}

void Table::initialize()
{
    for (const auto& file : kStringFiles)
        initTable(TZkStringUTF8(file.name), file.branded, file.stripMnemonic);
}

void Table::initTable(const TZkStringUTF8& fileName, bool branded, bool stripMnemonic)
{
    TZkStringUTF8 path;
    if (!_AppServices()->getLocalizedResource(fileName, path, false))
        return;
    load(path, branded, stripMnemonic);
}

bool Table::load(const TZkStringUTF8& path, bool branded, bool stripMnemonic)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
    {
        Log(std::string("String table: no XML parser for ") + path.GetUTF8());
        return false;
    }
    ReadingContext context;
    context.table = this;
    context.branded = branded;
    context.stripMnemonic = stripMnemonic;
    context.path = path.GetUTF8();
    std::string error;
    bool parsed = XML::parseXML(parser, path, XMLTagStart, nullptr, nullptr, &context, &error);
    XML_ParserFree(parser);
    if (context.orphans > 0)
        Log("String table: " + context.path + ": " + std::to_string(context.orphans) +
            " string element(s) before any category were skipped, the first with key \"" +
            w_to_utf8(context.firstOrphan) + "\"");
    if (!parsed)
        Log("String table: " + context.path + " could not be read: " + error);
    return parsed;
}

void XMLCALL Table::XMLTagStart(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto* context = static_cast<ReadingContext*>(userData);
    std::wstring element = utf8_to_w(name);
    std::map<std::wstring, std::wstring> values;
    XML::NodeAttributes::getAttributes(attributes, &values);
    auto attribute = [&values](const wchar_t* attributeName) -> const std::wstring*
    {
        auto it = values.find(attributeName);
        return it == values.end() ? nullptr : &it->second;
    };

    if (element == L"category")
    {
        const std::wstring* key = attribute(L"key");
        if (key && !key->empty())
        {
            context->category = &context->table->mCategories[*key];
            context->nextIndex = 0;
        }
        return;
    }
    if (element != L"string")
        return;

    const std::wstring* key = attribute(L"key");
    const std::wstring* value = attribute(L"value");
    const std::wstring* os = attribute(L"os");
    if (!key || key->empty() || !value)
        return;
    if (os && !os->empty() && *os != L"mac")
        return;
    if (!context->category)
    {
        // No category to put it in: skip it, and say so once the file is read.
        if (context->orphans++ == 0)
            context->firstOrphan = *key;
        return;
    }

    std::wstring text = *value;
    if (context->stripMnemonic)
    {
        size_t mark = text.find(L'&');
        if (mark != std::wstring::npos)
            text.erase(mark, 1);
    }
    const std::wstring* branded = attribute(L"branded");
    if (context->branded || (branded && *branded == L"true"))
        PutBrand(text);

    Entry& entry = (*context->category)[*key];
    entry.index = context->nextIndex++;
    entry.text = std::move(text);
}

const Table::Entry* Table::Find(const std::wstring& category, const std::wstring& key) const
{
    auto group = mCategories.find(category);
    if (group == mCategories.end())
        return nullptr;
    auto it = group->second.find(key);
    return it == group->second.end() ? nullptr : &it->second;
}

const std::pair<const std::wstring, Table::Entry>* Table::FindIndex(const std::wstring& category,
                                                                    uint32_t index) const
{
    auto group = mCategories.find(category);
    if (group == mCategories.end())
        return nullptr;
    for (const auto& pair : group->second)
        if (pair.second.index == index)
            return &pair;
    return nullptr;
}

std::wstring Table::getString(const std::wstring& category, const std::wstring& key) const
{
    bool found;
    return getString(category, key, found);
}

std::wstring Table::getString(const std::wstring& category, const std::wstring& key, bool& found) const
{
    const Entry* entry = Find(category, key);
    found = entry != nullptr;
    return entry ? entry->text : L"?" + key + L"?";
}

std::wstring Table::getString(const std::wstring& combined, char separator) const
{
    std::wstring category, key;
    if (!Split(combined, WideSeparator(separator), category, key))
        return combined;
    return getString(category, key);
}

std::wstring Table::getString(const std::string& combined) const
{
    return getString(mb_to_w(combined), '|');
}

std::wstring Table::getString(const std::wstring& category, uint32_t index) const
{
    const auto* pair = FindIndex(category, index);
    return pair ? pair->second.text : std::wstring();
}

std::wstring Table::getKey(const std::wstring& category, uint32_t index) const
{
    const auto* pair = FindIndex(category, index);
    return pair ? pair->first : std::wstring();
}

uint32_t Table::getIndex(const std::wstring& category, const std::wstring& key) const
{
    const Entry* entry = Find(category, key);
    return entry ? entry->index : 0;
}

bool Table::stringExists(const std::wstring& category, const std::wstring& key) const
{
    return Find(category, key) != nullptr;
}

bool Table::stringExists(const std::wstring& combined, char separator) const
{
    std::wstring category, key;
    if (!Split(combined, WideSeparator(separator), category, key))
        return false;
    return stringExists(category, key);
}

bool Table::stringExists(const std::string& combined, char separator) const
{
    return stringExists(mb_to_w(combined), separator);
}

} // namespace Halvane::Tavrin::Utility::String
