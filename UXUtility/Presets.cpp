#include "Presets.h"

#include "DataBinding/IDataSource.h"
#include "DataBinding/PreferenceConversion.h"
#include "Platform/Files/UserFolders.h"
#include "Platform/Ostrand/AppServices.h"
#include "ZkCore/TZkStringUTF8.h"

#include <sys/stat.h>

namespace Halvane::Tavrin::Framework
{
using Utility::XML::Node;

namespace
{
constexpr const char kPresetList[] = "preset-list";
constexpr const char kPresetFormat[] = "preset-format";
constexpr const char kPreset[] = "preset";
constexpr const char kDataSource[] = "datasource";
constexpr const char kName[] = "name";
constexpr const char kProtected[] = "protected";
constexpr const char kDefault[] = "default";
constexpr const char kExtension[] = ".xml";
// The longest file name the file systems take, in bytes.
constexpr size_t kLongestFileName = 255;

bool IsProtected(const Node* node)
{
    return node->attributes[kProtected] == "true";
}

// A store name becomes a file name in the presets folder, so it must stay a
// plain name there: no folders, no way up, nothing hidden.
bool IsPlainStoreName(const std::string& name)
{
    if (name.empty() || name[0] == '.' || name.size() + sizeof kExtension - 1 > kLongestFileName)
        return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F)
            return false;
    TZkStringUTF8 text;
    return text.FromUTF8(name.c_str());
}

void Log(const std::string& line)
{
    _AppServices()->addLogLine(line);
}
} // namespace

// Marks the store busy for the length of one operation.
class PresetsSerializer::Operation
{
public:
    explicit Operation(PresetsSerializer& store) : mStore(store), mWas(store.m_inOperation)
    {
        store.m_inOperation = true;
    }
    ~Operation() { mStore.m_inOperation = mWas; }

private:
    PresetsSerializer& mStore;
    bool mWas;
};

std::map<std::wstring, PresetsSerializer*>& PresetsSerializer::m_Instances()
{
    // Never destroyed: stores live until the process ends.
    static auto* instances = new std::map<std::wstring, PresetsSerializer*>;
    return *instances;
}

PresetsSerializer* PresetsSerializer::Instance(const std::string& storeName)
{
    std::wstring path;
    if (!IsPlainStoreName(storeName))
        Log("Presets: the store name \"" + storeName + "\" can't name a file; the store stays empty");
    else
    {
        std::wstring folder = _AppServices()->getUserPresetsPath();
        if (folder.empty())
            Log("Presets: there is no presets folder; the store \"" + storeName + "\" stays empty");
        else
            path = folder + L"/" + utf8_to_w(storeName + kExtension);
    }
    auto& instances = m_Instances();
    auto found = instances.find(path);
    if (found != instances.end())
        return found->second;
    auto* store = new PresetsSerializer(path);
    instances[path] = store;
    return store;
}

void PresetsSerializer::FinalizeInstances()
{
    auto& instances = m_Instances();
    for (auto& [path, store] : instances)
        delete store;
    instances.clear();
}

PresetsSerializer::PresetsSerializer(const std::wstring& path) : m_path(path)
{
    if (m_path.empty())
        return;
    TZkStringUTF8 file(m_path);
    // A missing file is the usual case of a store nobody wrote yet.
    if (_AppServices()->FileExists(file) && !m_document.load(file))
        Log("Presets: " + w_to_utf8(m_path) + " can't be read: " + m_document.lastError());
    if (Node* root = m_document.getRoot())
        m_groupID = root->attributes["ID"];
}

PresetsSerializer::~PresetsSerializer()
{
    if (m_document.getRoot())
        Save();
}

bool PresetsSerializer::Save()
{
    if (m_path.empty() || !m_document.getRoot())
        return false;
    std::string path = w_to_utf8(m_path);
    std::string folder = path.substr(0, path.rfind('/'));
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 && Platform::EnsurePrivateFolder(folder) != noErr)
    {
        Log("Presets: the presets folder " + folder + " can't be made");
        return false;
    }
    if (!m_document.save(TZkStringUTF8(m_path)))
    {
        Log("Presets: " + path + " can't be written: " + m_document.lastError());
        return false;
    }
    return true;
}

Node* PresetsSerializer::FindPreset(const std::string& name, bool create, bool unprotectedOnly)
{
    Node* root = m_document.getRoot();
    if (!root)
        return nullptr;
    Node* firstAllowed = nullptr;
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        Node* list = root->children.at(i);
        if (list->name != kPresetList || (unprotectedOnly && IsProtected(list)))
            continue;
        if (!firstAllowed)
            firstAllowed = list;
        for (size_t j = 0; j < list->children.size(); ++j)
        {
            Node* preset = list->children.at(j);
            if (preset->name == kPreset && preset->attributes[kName] == name)
                return preset;
        }
    }
    if (!create || !firstAllowed)
        return nullptr;
    Node* preset = firstAllowed->children.create(kPreset);
    preset->attributes.set(kName, name);
    return preset;
}

Node* PresetsSerializer::FindPresetValue(const std::string& presetName, const std::string& sourceName,
                                         bool create, bool unprotectedOnly)
{
    Node* preset = FindPreset(presetName, create, unprotectedOnly);
    if (!preset)
        return nullptr;
    return preset->children.get(kDataSource, kName, sourceName, create);
}

std::wstring PresetsSerializer::getDefault()
{
    Node* root = m_document.getRoot();
    if (!root)
        return std::wstring();
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        Node* list = root->children.at(i);
        if (list->name != kPresetList)
            continue;
        for (size_t j = 0; j < list->children.size(); ++j)
        {
            Node* preset = list->children.at(j);
            if (preset->name == kPreset && preset->attributes[kDefault] == "true")
                return utf8_to_w(preset->attributes[kName]);
        }
    }
    return std::wstring();
}

void PresetsSerializer::ListNames(std::vector<DataBinding::WString>* names, bool protectedOnly)
{
    if (!names)
        return;
    names->clear();
    Node* root = m_document.getRoot();
    if (!root)
        return;
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        Node* list = root->children.at(i);
        if (list->name != kPresetList || (protectedOnly && !IsProtected(list)))
            continue;
        for (size_t j = 0; j < list->children.size(); ++j)
        {
            Node* preset = list->children.at(j);
            if (preset->name == kPreset)
                names->push_back(utf8_to_w(preset->attributes[kName]));
        }
    }
}

void PresetsSerializer::GetPresetListNames(std::vector<DataBinding::WString>* names)
{
    ListNames(names, false);
}

void PresetsSerializer::GetProtectedPresetListNames(std::vector<DataBinding::WString>* names)
{
    ListNames(names, true);
}

void PresetsSerializer::GetPresetDataSourceNames(std::vector<std::string>* names)
{
    if (!names)
        return;
    names->clear();
    Node* root = m_document.getRoot();
    if (!root)
        return;
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        Node* format = root->children.at(i);
        if (format->name != kPresetFormat)
            continue;
        for (size_t j = 0; j < format->children.size(); ++j)
        {
            Node* source = format->children.at(j);
            if (source->name == kDataSource)
                names->push_back(source->attributes[kName]);
        }
    }
}

bool PresetsSerializer::SelectNamedPreset(const std::wstring& name)
{
    Operation operation(*this);
    if (name.empty() || !FindPreset(w_to_utf8(name), false, false))
        return false;
    m_currentPreset = name;
    for (DataBinding::IDataSourceSerializable* source :
         PresetObjectList::instance(m_groupID)->getPresetSources())
        if (source)
            SetDSObjectFromPreset(source, source->getName());
    return true;
}

void PresetsSerializer::SetDSObjectFromPreset(DataBinding::IDataSourceSerializable* source,
                                              const std::string& name)
{
    if (!source)
        return;
    Node* value = FindPresetValue(w_to_utf8(m_currentPreset), name, false, false);
    if (!value)
        return;
    try
    {
        source->fromString(utf8_to_w(value->value));
    }
    catch (const HlvPref::Detail::BadConversion&)
    {
        // A damaged or hand-edited file: this value is skipped, the rest of
        // the preset still applies.
        Log("Presets: the stored value of " + name + " in " + w_to_utf8(m_path) + " can't be read");
    }
}

bool PresetsSerializer::AddNamedPreset(const std::wstring& name)
{
    Operation operation(*this);
    const std::wstring previousPreset = m_currentPreset;
    m_currentPreset = name;
    // A preset without a name could never be chosen again; an empty store
    // has nowhere to keep one.
    if (name.empty() || !m_document.getRoot())
        return false;
    const std::string presetName = w_to_utf8(name);

    // Everything to store is taken first: a name or value the file can't
    // hold refuses the whole preset before the store changes, so the file
    // always reads back.
    std::vector<std::pair<std::string, std::string>> values;
    for (DataBinding::IDataSourceSerializable* source :
         PresetObjectList::instance(m_groupID)->getPresetSources())
    {
        if (!source)
            continue;
        std::wstring text;
        source->toString(text);
        values.emplace_back(source->getName(), w_to_utf8(text));
    }
    bool writable = Utility::XML::isWritableText(presetName);
    for (const auto& [sourceName, text] : values)
        writable = writable && Utility::XML::isWritableText(sourceName) && Utility::XML::isWritableText(text);
    if (!writable)
    {
        Log("Presets: the preset's name or a value holds characters " + w_to_utf8(m_path) +
            " can't hold; nothing was stored");
        m_currentPreset = previousPreset;
        return false;
    }

    Node* preset = FindPreset(presetName, false, true);
    const bool presetMade = !preset;
    if (!preset)
        preset = FindPreset(presetName, true, true);
    if (!preset)
        return false;
    // What changed, to put back when the file can't be written.
    struct Change
    {
        std::string sourceName;
        bool made;
        std::string old;
    };
    std::vector<Change> changes;
    for (const auto& [sourceName, text] : values)
    {
        bool made = !preset->children.get(kDataSource, kName, sourceName, false);
        Node* value = preset->children.get(kDataSource, kName, sourceName, true);
        changes.push_back({sourceName, made, value->value});
        value->value = text;
    }
    if (Save())
        return true;

    if (presetMade)
        preset->parent->children.remove(kPreset, kName, presetName);
    else
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        {
            if (change->made)
                preset->children.remove(kDataSource, kName, change->sourceName);
            else
                preset->children.get(kDataSource, kName, change->sourceName, false)->value = change->old;
        }
    m_currentPreset = previousPreset;
    return false;
}

bool PresetsSerializer::DeleteNamedPreset(const std::wstring& name)
{
    Operation operation(*this);
    Node* root = m_document.getRoot();
    if (!root)
        return false;
    std::string utf8 = w_to_utf8(name);
    bool removed = false;
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        Node* list = root->children.at(i);
        if (list->name == kPresetList && !IsProtected(list))
            removed = list->children.remove(kPreset, kName, utf8) || removed;
    }
    return removed && Save();
}

bool PresetsSerializer::AddPresetDataSourceName(const std::string& name)
{
    Operation operation(*this);
    Node* root = m_document.getRoot();
    if (!root)
        return false;
    Node* firstUnprotected = nullptr;
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        Node* format = root->children.at(i);
        if (format->name != kPresetFormat)
            continue;
        for (size_t j = 0; j < format->children.size(); ++j)
        {
            Node* source = format->children.at(j);
            if (source->name == kDataSource && source->attributes[kName] == name)
                return false;
        }
        if (!firstUnprotected && !IsProtected(format))
            firstUnprotected = format;
    }
    if (!firstUnprotected)
        return false;
    if (!Utility::XML::isWritableText(name))
    {
        Log("Presets: a data-source name holds characters " + w_to_utf8(m_path) + " can't hold");
        return false;
    }
    firstUnprotected->children.create(kDataSource)->attributes.set(kName, name);
    if (Save())
        return true;
    // The store stays as the file is.
    firstUnprotected->children.remove(kDataSource, kName, name);
    return false;
}

// PresetObjectList

std::map<std::string, PresetObjectList*>& PresetObjectList::m_Instances()
{
    static auto* instances = new std::map<std::string, PresetObjectList*>;
    return *instances;
}

PresetObjectList* PresetObjectList::instance(const std::string& group)
{
    auto& instances = m_Instances();
    auto found = instances.find(group);
    if (found != instances.end())
        return found->second;
    auto* list = new PresetObjectList(group);
    instances[group] = list;
    return list;
}

void PresetObjectList::finalizeInstances()
{
    auto& instances = m_Instances();
    for (auto& [group, list] : instances)
        delete list;
    instances.clear();
}

std::vector<std::string> PresetObjectList::getPresetNames()
{
    std::vector<std::string> names;
    PresetsSerializer::Instance(m_group)->GetPresetDataSourceNames(&names);
    return names;
}

std::vector<DataBinding::IDataSourceSerializable*> PresetObjectList::getPresetSources()
{
    std::vector<DataBinding::IDataSourceSerializable*> sources;
    for (const std::string& name : getPresetNames())
        sources.push_back(
            dynamic_cast<DataBinding::IDataSourceSerializable*>(_AppServices()->findDataSource(name, false)));
    return sources;
}
} // namespace Halvane::Tavrin::Framework
