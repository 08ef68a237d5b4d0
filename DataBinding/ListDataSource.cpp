#include "ListDataSource.h"

#include "DataSourceRegistry.h"
#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/XML/XML.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin::DataBinding
{

bool LoadListItemFile(const std::string& name, std::vector<std::wstring>& keys,
                      std::vector<std::wstring>& values)
{
    // A name is one file inside the folder, never a path out of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    if (!Framework::AppServicesInstalled())
        return false;
    // Only among the framework's resources: without the folder there is no
    // item file, rather than one looked for at the root of the file system.
    std::wstring folder = _AppServices()->getFrameworkPath(L"data-sources");
    if (folder.empty())
        return false;
    Utility::XML::Document document;
    if (!document.load(TZkStringUTF8(folder + L"/" + utf8_to_w(name) + L".xml")))
        return false;
    const Utility::XML::NodeChildren& items = document.getRoot()->children;
    for (const WString& key : items.getAll("item", "key"))
        keys.push_back(key);
    for (const WString& value : items.getAll("item", "value"))
        values.push_back(value);
    return keys.size() == values.size();
}

bool ListRegistryInitialized()
{
    if (Framework::AppServicesInstalled())
        return _AppServices()->isRegistryInitialized();
    return DataSourceRegistry::instance()->isInitialized();
}

void ListLogLine(const std::string& line)
{
    if (Framework::AppServicesInstalled())
        _AppServices()->addLogLine(line);
}

} // namespace Halvane::Tavrin::DataBinding
