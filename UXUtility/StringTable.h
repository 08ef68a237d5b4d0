// The program's localised texts, looked up by category and key.
//
// The one table of instance() is filled on first use from six string files
// among the application's localised resources; a file read later replaces
// the entries of the same category and key read before it. Other parts keep
// tables of their own, such as the menu texts:
//   Table menus;
//   menus.initTable("MenuStrings.xml", false, true);  // mnemonic '&' removed
//
// A string file:
//   <strings>
//     <category key="Alerts">
//       <string key="Saved" value="{FullProductName} saved it" branded="true"/>
//       <string key="Quit" value="&amp;Quit" os="mac"/>
//     </category>
//   </strings>
// Elements are not nested by meaning: a string belongs to the category
// element read last before it. A missing entry is never an error: lookups
// answer "?key?", an empty text, 0 or false.
//
// Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <expat.h>

#include <cstdint>
#include <map>
#include <string>

namespace Halvane::Tavrin::Utility::String
{

class Table
{
public:
    struct Entry
    {
        // The entry's place among the accepted strings of its category
        // element, from 0.
        uint32_t index = 0;
        std::wstring text;
    };
    using Category = std::map<std::wstring, Entry>;

    Table() = default;

    // The shared table, made and filled on the first call.
    static Table* instance();
    static void finalize();

    // Reads the six string files in their fixed order.
    void initialize();
    // Reads the localised resource of that name into this table; a file that
    // is not among the resources is skipped.
    void initTable(const TZkStringUTF8& fileName, bool branded, bool stripMnemonic);
    // Reads one string file into this table. branded puts the product's
    // names into every text; stripMnemonic removes the first '&' of each.
    // False when the file is missing or malformed; the entries read before
    // an error stay.
    bool load(const TZkStringUTF8& path, bool branded, bool stripMnemonic);

    // The text, or "?key?" when absent.
    std::wstring getString(const std::wstring& category, const std::wstring& key) const;
    std::wstring getString(const std::wstring& category, const std::wstring& key, bool& found) const;
    // "category<separator>key", split at the first separator; text without
    // the separator comes back unchanged.
    std::wstring getString(const std::wstring& combined, char separator) const;
    // "category|key" in the system encoding.
    std::wstring getString(const std::string& combined) const;
    // The first entry of the category, in key order, with that index; empty
    // when there is none.
    std::wstring getString(const std::wstring& category, uint32_t index) const;
    std::wstring getKey(const std::wstring& category, uint32_t index) const;
    // The entry's index; 0 when absent.
    uint32_t getIndex(const std::wstring& category, const std::wstring& key) const;

    bool stringExists(const std::wstring& category, const std::wstring& key) const;
    // False when the separator is absent.
    bool stringExists(const std::wstring& combined, char separator) const;
    bool stringExists(const std::string& combined, char separator) const;

    // expat's start-element handler while a file is read; the user data is
    // the reading context of load.
    static void XMLCALL XMLTagStart(void* context, const XML_Char* name, const XML_Char** attributes);

private:
    const Entry* Find(const std::wstring& category, const std::wstring& key) const;
    const std::pair<const std::wstring, Entry>* FindIndex(const std::wstring& category, uint32_t index) const;

    static Table* mpInstance;

    std::map<std::wstring, Category> mCategories;
};

} // namespace Halvane::Tavrin::Utility::String
