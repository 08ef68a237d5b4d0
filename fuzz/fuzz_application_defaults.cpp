// The application defaults file (ApplicationDefaults.xml) as the loader
// reads it. Oracles: reading ends; a key read twice gives the same value;
// a boolean default is the fallback or a stored 0 or 1.
#include "FuzzSupport.h"

#include "Source/DataSources/ApplicationDefaults.h"
#include "ZkCore/TZkStringUTF8.h"

#include <string>

using Halvane::Tavrin::Framework::ApplicationDefaults;

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("application_defaults", what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file reader asks the services for its file system.
    static bool ready = (Fuzz::InstallServices(), true);
    (void)ready;
    ApplicationDefaults& defaults = ApplicationDefaults::Instance();
    const std::string path = Fuzz::WriteFile("ApplicationDefaults.xml", data, size);
    for (int way = 0; way < 2; ++way)
    {
        defaults.Reset();
        if (way == 0)
            defaults.LoadText(std::string(reinterpret_cast<const char*>(data), size));
        else
            defaults.LoadFile(TZkStringUTF8(path.c_str()));
        for (const char* key : {"a", "key", "ShowWelcome", ""})
        {
            std::string value, again;
            const bool found = defaults.Find(key, value);
            Check(defaults.Find(key, again) == found && again == value,
                  std::string("key ") + key + " reads twice");
            Check(found || (defaults.Word(key).empty() && defaults.Boolean(key, true) &&
                            !defaults.Boolean(key, false)),
                  std::string("an absent key ") + key + " has a value");
            if (found)
            {
                const std::string word = defaults.Word(key);
                Check(word.find_first_of(" \t\n") == std::string::npos, "a word with a blank: " + word);
            }
        }
    }
    defaults.Reset();
    return 0;
}
