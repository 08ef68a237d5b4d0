// Named presets of a fixed group of data sources, kept in one XML file per
// store in the user's presets folder.
//
// The file:
//   <any-root ID="group">                  the group's name
//       <preset-format [protected="true"]> the group's data sources
//           <datasource name="..." />
//       <preset-list [protected="true"]>
//           <preset name="..." [default="true"]>
//               <datasource name="...">value text</datasource>
// Protected lists and formats are never added to or deleted from. Names
// are wide at the interface and UTF-8 in the file.
//
// Stores and lists live for the whole run, one per name. Main thread only.
#pragma once

#include "DataBinding/WString.h"
#include "UXUtility/XML.h"

#include <map>
#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{
class IDataSourceSerializable;
}

namespace Halvane::Tavrin::Framework
{
class PresetsSerializer
{
public:
    // The store of that name: "<user presets folder>/<name>.xml", made and
    // registered on first use. A name that can't be a plain file name there
    // (empty, with "/", NUL or control characters, starting with ".", or
    // too long), or no presets folder at all, gives a store without a file:
    // empty, and never written.
    static PresetsSerializer* Instance(const std::string& storeName);
    // Deletes every store (each saves its file) and forgets them.
    static void FinalizeInstances();

    // Loads the file; a missing or unreadable one leaves the store empty.
    explicit PresetsSerializer(const std::wstring& path);
    // Saves the file when the store has anything to save.
    virtual ~PresetsSerializer();
    PresetsSerializer(const PresetsSerializer&) = delete;
    PresetsSerializer& operator=(const PresetsSerializer&) = delete;

    // The first preset marked default="true", or empty.
    std::wstring getDefault();
    // Every preset's name, lists and presets in document order; the vector
    // is emptied first. A null vector does nothing.
    void GetPresetListNames(std::vector<DataBinding::WString>* names);
    // The same for protected lists only.
    void GetProtectedPresetListNames(std::vector<DataBinding::WString>* names);
    // The group's data-source names, as the preset formats declare them.
    void GetPresetDataSourceNames(std::vector<std::string>* names);

    // Sets each data source of the group that the preset holds a value for;
    // true when a preset of that name exists.
    bool SelectNamedPreset(const std::wstring& name);
    // Stores the group's current values under the name, in the first
    // unprotected list (over an unprotected preset of that name in place),
    // and saves the file. False when nothing could be stored (a name or
    // value holding characters XML can't hold, such as control characters,
    // stores nothing) or the file could not be written; a failed add leaves
    // the store, its current preset and its file as they were.
    bool AddNamedPreset(const std::wstring& name);
    // Removes the first preset of that name from every unprotected list and
    // saves the file; true when one was removed and the file was written.
    bool DeleteNamedPreset(const std::wstring& name);
    // Declares the data source in the first unprotected preset format when
    // no format declares it yet, and saves the file; true when it was added
    // and the file written. A name XML can't hold, or a file that can't be
    // written, leaves the store as it was.
    bool AddPresetDataSourceName(const std::string& name);
    // The current preset's stored value for that name goes to the data
    // source; without one (or with text it can't read) it keeps its value.
    void SetDSObjectFromPreset(DataBinding::IDataSourceSerializable* source, const std::string& name);

    const std::wstring& getPath() const { return m_path; }
    const std::wstring& getCurrentPresetName() const { return m_currentPreset; }
    const std::string& getGroupID() const { return m_groupID; }
    // True while one of the operations above runs.
    bool inOperation() const { return m_inOperation; }

private:
    class Operation;

    Utility::XML::Node* FindPreset(const std::string& name, bool create, bool unprotectedOnly);
    Utility::XML::Node* FindPresetValue(const std::string& presetName, const std::string& sourceName,
                                        bool create, bool unprotectedOnly);
    void ListNames(std::vector<DataBinding::WString>* names, bool protectedOnly);
    bool Save();

    static std::map<std::wstring, PresetsSerializer*>& m_Instances();

    bool m_inOperation = false;
    Utility::XML::Document m_document;
    std::wstring m_path;
    std::wstring m_currentPreset;
    std::string m_groupID;
};

class PresetObjectList
{
public:
    // The list of that group, made and registered on first use.
    static PresetObjectList* instance(const std::string& group);
    static void finalizeInstances();

    // The group's data-source names, from the store of the group's name.
    std::vector<std::string> getPresetNames();
    // For each name in order, the registered data source of that name when
    // it is serializable, else null.
    std::vector<DataBinding::IDataSourceSerializable*> getPresetSources();

private:
    explicit PresetObjectList(const std::string& group) : m_group(group) {}

    static std::map<std::string, PresetObjectList*>& m_Instances();

    std::string m_group;
};
} // namespace Halvane::Tavrin::Framework
