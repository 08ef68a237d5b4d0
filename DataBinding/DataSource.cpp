#include "DataSource.h"

#include "DataSourceRegistry.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin::DataBinding
{

IDataListener::~IDataListener()
{
    if (mSource)
        mSource->unregisterForChangeNotifications(this);
    DataSourceRegistry::forgetWaiter(this);
}

void IDataListener::enumDataSources(IDataSourceCollection* collection)
{
    if (collection)
        collection->add(getDataSource());
}

void PersistedForm<std::vector<WString>>::store(Utility::XML::Node& element,
                                                const std::vector<WString>& value)
{
    // Only the list: text an element kept from another form of the value
    // would otherwise be written back beside it.
    element.value.clear();
    element.children.cleanup();
    for (const WString& text : value)
        element.children.create("listElement")->value = w_to_utf8(text);
}

void PersistedForm<std::vector<WString>>::restore(Utility::XML::Node& element, std::vector<WString>& value)
{
    std::vector<WString> list;
    for (size_t i = 0, n = element.children.size(); i < n; ++i)
    {
        Utility::XML::Node* child = element.children.at(i);
        if (child->name == "listElement")
            list.emplace_back(utf8_to_w(child->value));
    }
    value = std::move(list);
}

} // namespace Halvane::Tavrin::DataBinding
