// A presets store whose file holds the input, in a private data folder.
// Oracle: the store answers consistently (protected and default presets are
// among the listed ones, every listed name can be selected, a preset and a
// data source can be added where the file has room for them), and what it
// saves reads back as the same store.
#include "FuzzSupport.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/IDataSource.h"
#include "DataBinding/PreferenceConversion.h"
#include "Platform/Files/UserFolders.h"
#include "UXUtility/Presets.h"
#include "UXUtility/XML.h"

#include <algorithm>
#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::DataSourceRegistry;
using Halvane::Tavrin::DataBinding::IDataSourceSerializable;
using Halvane::Tavrin::DataBinding::WString;
using Halvane::Tavrin::Framework::PresetObjectList;
using Halvane::Tavrin::Framework::PresetsSerializer;
using Halvane::Tavrin::Utility::XML::Document;
using Halvane::Tavrin::Utility::XML::Node;

namespace
{
const char kStore[] = "Fuzz";
const std::wstring kAddedPreset = L"fuzz added";
const std::string kAddedSource = "fuzz.added";

// A registered source that keeps any text.
// Its listeners are kept by the typed part, which holds nothing else here.
class TextSource : public IDataSourceSerializable, public Halvane::Tavrin::DataBinding::TypedDataSource<bool>
{
public:
    explicit TextSource(const std::string& name) : mName(name) { DataSourceRegistry::instance()->add(this); }
    std::string getName() const override { return mName; }
    void initialize() override {}
    void finalize() override {}
    void toString(std::wstring& text) override { text = mValue; }
    void fromString(const std::wstring& text) override { mValue = text; }
    bool isSerializable() const override { return true; }

protected:
    std::string mName;
    std::wstring mValue;
};

// One that refuses text that is no number, as typed sources do.
class NumberSource : public TextSource
{
public:
    using TextSource::TextSource;
    void fromString(const std::wstring& text) override
    {
        mValue = HlvPref::ToString(HlvPref::FromString<int>(text));
    }
};

struct Answers
{
    std::vector<WString> names;
    std::vector<WString> protectedNames;
    std::vector<std::string> sources;
    std::wstring defaultName;
    std::string group;
};

Answers Ask(PresetsSerializer& store)
{
    Answers answers;
    store.GetPresetListNames(&answers.names);
    store.GetProtectedPresetListNames(&answers.protectedNames);
    store.GetPresetDataSourceNames(&answers.sources);
    answers.defaultName = store.getDefault();
    answers.group = store.getGroupID();
    return answers;
}

size_t Count(const std::vector<WString>& names, const std::wstring& name)
{
    return size_t(std::count(names.begin(), names.end(), name));
}

bool Has(const std::vector<WString>& names, const std::wstring& name)
{
    return Count(names, name) > 0;
}

void Check(bool holds, const char* what)
{
    if (!holds)
        Fuzz::Fail("presets", what);
}

// What the file offers for additions: an unprotected list and format.
void Room(const uint8_t* data, size_t size, bool& list, bool& format)
{
    list = format = false;
    Document document;
    if (!document.loadFromMemory(std::string(reinterpret_cast<const char*>(data), size)))
        return;
    Node* root = document.getRoot();
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        const Node* child = root->children.at(i);
        bool open = child->attributes["protected"] != "true";
        list = list || (open && child->name == "preset-list");
        format = format || (open && child->name == "preset-format");
    }
}

void Forget()
{
    PresetsSerializer::FinalizeInstances();
    PresetObjectList::finalizeInstances();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string file = []
    {
        Fuzz::InstallServices();
        new TextSource("fuzz.text");
        new NumberSource("fuzz.number");
        std::string folder = Platform::XdgDataHome() + "/" + Platform::kApplicationFolderName + "/Presets";
        if (Platform::EnsurePrivateFolder(folder) != noErr)
            Fuzz::Fail("presets", "the presets folder can't be made");
        return folder.substr(Fuzz::PrivateFolder().size() + 1) + "/" + kStore + ".xml";
    }();
    Fuzz::WriteFile(file.c_str(), data, size);

    PresetsSerializer* store = PresetsSerializer::Instance(kStore);
    Answers before = Ask(*store);
    for (const WString& name : before.protectedNames)
        Check(Has(before.names, name), "a protected preset is not among the presets");
    Check(before.defaultName.empty() || Has(before.names, before.defaultName),
          "the default preset is not among the presets");
    for (const WString& name : before.names)
    {
        bool selected = store->SelectNamedPreset(name);
        Check(selected == !name.empty(), "a listed preset can't be selected");
        Check(!selected || store->getCurrentPresetName() == name, "another preset became current");
        Check(!store->inOperation(), "the store stayed busy");
    }

    bool listRoom, formatRoom;
    Room(data, size, listRoom, formatRoom);
    bool added = store->AddNamedPreset(kAddedPreset);
    Check(added == listRoom, "a preset was not added where the file has an open list");
    std::vector<WString> names;
    store->GetPresetListNames(&names);
    size_t copies = Count(names, kAddedPreset);
    Check(!added || copies > 0, "the added preset is not listed");
    bool deleted = store->DeleteNamedPreset(kAddedPreset);
    Check(!added || deleted, "the added preset could not be deleted");
    store->GetPresetListNames(&names);
    Check(!deleted || Count(names, kAddedPreset) < copies, "the deleted preset is still listed as often");

    bool declared = std::count(before.sources.begin(), before.sources.end(), kAddedSource) > 0;
    bool sourceAdded = store->AddPresetDataSourceName(kAddedSource);
    Check(sourceAdded == (formatRoom && !declared), "a data source was not declared where it had room");
    Answers after = Ask(*store);

    // Saved when the store goes, then read again.
    Forget();
    Answers reread = Ask(*PresetsSerializer::Instance(kStore));
    Forget();
    if (after.names != reread.names)
        Fuzz::Fail("presets", "the saved presets read back with other names");
    Check(after.protectedNames == reread.protectedNames, "the saved protected presets differ");
    Check(after.sources == reread.sources, "the saved data-source names differ");
    Check(after.defaultName == reread.defaultName, "the saved default preset differs");
    Check(after.group == reread.group, "the saved group differs");
    return 0;
}
