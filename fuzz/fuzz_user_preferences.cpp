// The user preferences file as the persisted data sources read it at
// start-up: the bytes are the file; sources of each persisted kind restore
// their values from it, store them again, and the file is saved and read
// once more. Oracles: a file that does not load is kept beside itself byte
// for byte before anything can overwrite it; a value that restores stores
// and restores again to the same value (a real to the same text); a value
// that does not read leaves the source's own; a file that loads saves, and
// every source element it held is still there after the save.
#include "FuzzSupport.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/tests/TestServices.h"
#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/XML.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::DataSource;
using Halvane::Tavrin::DataBinding::DataSourceSerializer;
using Halvane::Tavrin::DataBinding::PersistedForm;
using Halvane::Tavrin::DataBinding::WString;
using Halvane::Tavrin::Utility::XML::Node;

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("user_preferences", what);
}

std::string ReadWhole(const std::string& path, bool& there)
{
    std::ifstream in(path, std::ios::binary);
    there = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class T> bool Same(const T& a, const T& b)
{
    return a == b;
}
// A real is written with six significant digits, as the file has always
// held it: what must hold is that its text stays the same.
bool Same(const double& a, const double& b)
{
    return HlvPref::ToString<double>(a) == HlvPref::ToString<double>(b);
}

DataSourceSerializer* Serializer()
{
    return DataSourceSerializer::Instance(std::wstring());
}

// One persisted source of a kind and the value it has before a run.
template <class T> struct Persisted
{
    std::unique_ptr<DataSource<T>> source;
    T fallback;

    Persisted(const char* name, T value) : source(new DataSource<T>(name, value, true)), fallback(value) {}

    // Restores as the registry does; the value the source then holds.
    T Restore()
    {
        source->setValue(fallback, nullptr);
        try
        {
            source->initialize();
        }
        catch (const HlvPref::Detail::BadConversion&)
        {
            Check(Same(source->getValue(), fallback), "a value that does not read changed the source");
        }
        return source->getValue();
    }

    void Store(const T& value)
    {
        Node* element = Serializer()->getElement(source->getName(), true);
        Check(element != nullptr, "no element for " + source->getName());
        PersistedForm<T>::store(*element, value);
    }

    void CheckStored(const T& value)
    {
        Node* element = Serializer()->getElement(source->getName(), false);
        Check(element != nullptr, "the saved file lost " + source->getName());
        T read = fallback;
        try
        {
            PersistedForm<T>::restore(*element, read);
        }
        catch (const HlvPref::Detail::BadConversion&)
        {
            Fuzz::Fail("user_preferences", "a stored value of " + source->getName() + " does not read back");
        }
        Check(Same(read, value), "a stored value of " + source->getName() + " reads back changed");
    }
};

struct Sources
{
    Persisted<bool> flag{"fuzz.bool", true};
    Persisted<int> number{"fuzz.int", 7};
    Persisted<short> small{"fuzz.short", -3};
    Persisted<double> real{"fuzz.double", 0.25};
    Persisted<std::wstring> text{"fuzz.text", L"fallback"};
    Persisted<std::vector<WString>> list{"fuzz.list", {WString(L"one"), WString(L"two")}};
};

// The names of the file's source elements, in order.
std::vector<std::string> ElementNames()
{
    std::vector<std::string> names;
    Node* root = Serializer()->getDocument().getRoot();
    if (!root)
        return names;
    for (size_t i = 0; i < root->children.size(); ++i)
    {
        const Node* child = root->children.at(i);
        if (child->name == "datasource")
            names.push_back(child->attributes["name"]);
    }
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = []
    {
        Fuzz::InstallServices();
        auto* services = dynamic_cast<TestServices*>(_AppServices());
        const std::string prefs = Fuzz::PrivateFolder() + "/prefs/";
        if (!services || ::mkdir(prefs.c_str(), 0700) != 0)
            Fuzz::Fail("user_preferences", "no preferences folder");
        services->prefsFolder = utf8_to_w(prefs);
        return prefs;
    }();
    // The registry restores sources only once it is initialised; the
    // harness restores them itself, from each file in turn.
    static Sources* sources = new Sources;

    // Whatever the last run left is saved now, before its file is replaced.
    DataSourceSerializer::FinalizeInstances();
    const std::string file = folder + "UserPrefs.xml";
    const std::string aside = file + w_to_utf8(DataSourceSerializer::kUnreadableSuffix);
    std::remove(aside.c_str());
    Fuzz::WriteFile("prefs/UserPrefs.xml", data, size);
    const std::string given(reinterpret_cast<const char*>(data), size);

    // Loading: a file it could not read is kept as it was.
    Halvane::Tavrin::Utility::XML::Document probe;
    const bool loads = probe.load(TZkStringUTF8(file.c_str()));
    DataSourceSerializer* serializer = Serializer();
    bool keptAside = false;
    const std::string keptBytes = ReadWhole(aside, keptAside);
    if (loads)
        Check(!keptAside, "a file that loads was set aside");
    else
        Check(keptAside && keptBytes == given, "a file that does not load was not kept byte for byte");
    const std::vector<std::string> held = ElementNames();

    const bool flag = sources->flag.Restore();
    const int number = sources->number.Restore();
    const short small = sources->small.Restore();
    const double real = sources->real.Restore();
    const std::wstring text = sources->text.Restore();
    const std::vector<WString> list = sources->list.Restore();

    sources->flag.Store(flag);
    sources->number.Store(number);
    sources->small.Store(small);
    sources->real.Store(real);
    sources->text.Store(text);
    sources->list.Store(list);
    if (loads)
        Check(serializer->Flush(),
              "a file that loaded does not save: " + serializer->getDocument().lastError());
    else if (!serializer->Flush())
        return 0;

    // Read again from what was saved.
    DataSourceSerializer::FinalizeInstances();
    const std::vector<std::string> saved = ElementNames();
    for (const std::string& name : held)
        Check(std::find(saved.begin(), saved.end(), name) != saved.end(),
              "the save lost the element " + name);
    sources->flag.CheckStored(flag);
    sources->number.CheckStored(number);
    sources->small.CheckStored(small);
    sources->real.CheckStored(real);
    sources->text.CheckStored(text);
    sources->list.CheckStored(list);
    return 0;
}
