#include "MenuHandleDatasource.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/ListDataSource.h"
#include "Platform/Ostrand/SCKManager.h"

#include <cwchar>
#include <vector>

using Halvane::Tavrin::DataBinding::DataSourceRegistry;
using Halvane::Tavrin::DataBinding::IListDataSource;
using Halvane::Tavrin::DataBinding::kNoSelection;
using Halvane::Tavrin::DataBinding::ListDataSource;

namespace
{
// Between the fields of a torn-off list; no caption holds it.
constexpr wchar_t toke_separator = 0xFFFF;
constexpr uint32_t kNoSelection32 = 0xFFFFFFFFu;

ListDataSource<short>* ShortList(IListDataSource* source)
{
    return dynamic_cast<ListDataSource<short>*>(source);
}

MenuHandleDatasource* Find(const std::string& name, std::map<std::string, MenuHandleDatasource*>& instances)
{
    auto found = instances.find(name);
    return found == instances.end() ? nullptr : found->second;
}
} // namespace

std::map<std::string, MenuHandleDatasource*>& MenuHandleDatasource::mgInstances()
{
    // The bridges live to the end of the run.
    static auto* instances = new std::map<std::string, MenuHandleDatasource*>;
    return *instances;
}

MenuHandleDatasource::MenuHandleDatasource(const std::string& dataSource, const std::string&,
                                           const std::string& itemCommand)
{
    source = dynamic_cast<IListDataSource*>(DataSourceRegistry::instance()->find(dataSource));
    if (itemCommand.empty())
        return;
    // Lists keyed by number (documents, templates...) and by name (the
    // workspaces) both run their item command.
    if (ListDataSource<short>* list = ShortList(source))
        list->setItemCommand(itemCommand);
    else if (auto* named = dynamic_cast<ListDataSource<std::wstring>*>(source))
        named->setItemCommand(itemCommand);
}

void MenuHandleDatasource::bridge(const std::string& dataSource, const std::string& menu,
                                  const std::string& itemCommand)
{
    Halvane::Tavrin::Framework::SCKManager()->announceMenu(menu);
    auto& instances = mgInstances();
    if (instances.count(dataSource))
        return;
    instances[dataSource] = new MenuHandleDatasource(dataSource, menu, itemCommand);
}

void MenuHandleDatasource::clear(const std::string& dataSource)
{
    auto& instances = mgInstances();
    auto found = instances.find(dataSource);
    if (found == instances.end())
        return;
    delete found->second;
    instances.erase(found);
}

int MenuHandleDatasource::offset(const std::string& dataSource)
{
    MenuHandleDatasource* bridged = Find(dataSource, mgInstances());
    return bridged ? bridged->itemOffset : 0;
}

void MenuHandleDatasource::onCommand(const std::string& dataSource, int item)
{
    MenuHandleDatasource* bridged = Find(dataSource, mgInstances());
    if (!bridged || !bridged->source)
        return;
    // Menu items count from 1, after the fixed items.
    const long index = long(item) - (long(bridged->itemOffset) + 1);
    if (index < 0)
        return;
    if (bridged->type == kBuildToggle)
        bridged->source->setIsEnabledAtIndex(
            static_cast<unsigned long>(index),
            !bridged->source->getIsEnabledAtIndex(static_cast<unsigned long>(index)));
    else
        bridged->source->setSelectedIndex(static_cast<unsigned long>(index));
}

void MenuHandleDatasource::setType(const std::string& dataSource, buildType type)
{
    if (MenuHandleDatasource* bridged = Find(dataSource, mgInstances()))
        bridged->type = type;
}

void MenuHandleDatasource::tearoff(bool tearingOff)
{
    for (auto& [name, bridged] : mgInstances())
        if (tearingOff)
            bridged->backup();
        else
            bridged->restore();
}

int MenuHandleDatasource::typeOf(const std::string& dataSource)
{
    MenuHandleDatasource* bridged = Find(dataSource, mgInstances());
    return bridged ? bridged->type : 0;
}

bool MenuHandleDatasource::isBridged(const std::string& dataSource)
{
    return Find(dataSource, mgInstances()) != nullptr;
}

void MenuHandleDatasource::backup()
{
    ListDataSource<short>* list = ShortList(source);
    // A list torn off already keeps what it saved first.
    if (type == kBuildFixed || !list || !backupText.empty())
        return;
    for (unsigned long i = 0; i < list->count(); ++i)
    {
        backupText += list->getValueAtIndex(i);
        backupText += toke_separator;
        backupText += list->getIsEnabledAtIndex(i) ? L"true" : L"false";
        backupText += toke_separator;
    }
    // The selection as an unsigned 32-bit number: none is 4294967295.
    const unsigned long selected = list->getSelectedIndex();
    backupText += std::to_wstring(selected == kNoSelection ? kNoSelection32 : uint32_t(selected));
    list->clear();
}

void MenuHandleDatasource::restore()
{
    ListDataSource<short>* list = ShortList(source);
    if (type == kBuildFixed || !list || backupText.empty())
        return;
    list->batchChange(true);
    list->clear();
    // Split exactly at the separator, so that empty and blank-edged
    // captions come back as they were.
    std::vector<std::wstring> tokens(1);
    for (wchar_t c : backupText)
        if (c == toke_separator)
            tokens.emplace_back();
        else
            tokens.back() += c;
    for (size_t pair = 0; 2 * pair + 2 < tokens.size(); ++pair)
    {
        list->addBack(0, tokens[2 * pair]);
        list->setIsEnabledAtIndex(list->count() - 1, tokens[2 * pair + 1] == L"true");
    }
    const std::wstring& last = tokens.back();
    wchar_t* end = nullptr;
    const unsigned long long read = last.empty() ? kNoSelection32 : std::wcstoull(last.c_str(), &end, 10);
    const bool readWhole = !last.empty() && end && *end == 0 && read <= kNoSelection32;
    const uint32_t selected = readWhole ? uint32_t(read) : kNoSelection32;
    list->setSelectedIndex(selected == kNoSelection32 ? kNoSelection : selected);
    list->batchChange(false);
    backupText.clear();
}
