// Menus whose items the program computes at run time: each is a named list
// data source that the user-interface framework shows at a menu item. The
// bridge keeps one object per list name, tells the framework about the
// menu, gives the list the command its items run, turns a chosen item into
// a new selection (or a flipped check mark) and empties and refills every
// bridged list around a menu tear-off.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Halvane::Tavrin::DataBinding
{
class IListDataSource;
}

class MenuHandleDatasource
{
public:
    enum buildType : uint8_t
    {
        // The chosen item becomes the selection.
        kBuildSelect = 2,
        // The chosen item's enabled flag (its check mark) is flipped.
        kBuildToggle = 3,
        // As kBuildSelect, and the list is never torn off.
        kBuildFixed = 4
    };

    // Announces the menu to the framework on every call; the first call for
    // a name makes its bridge and, for a list of short or wide-string keys,
    // sets the command its items run (when not empty).
    static void bridge(const std::string& dataSource, const std::string& menu,
                       const std::string& itemCommand);
    static void clear(const std::string& dataSource);
    // The fixed items above the list (0 without a bridge).
    static int offset(const std::string& dataSource);
    // A chosen menu item, counted from 1.
    static void onCommand(const std::string& dataSource, int item);
    static void setType(const std::string& dataSource, buildType type);
    // True empties every bridged list (keeping its contents), false refills
    // them.
    static void tearoff(bool tearingOff);

    // For tests and the menu updating: the bridge's build type, 0 without
    // a bridge; whether a bridge exists.
    static int typeOf(const std::string& dataSource);
    static bool isBridged(const std::string& dataSource);

    MenuHandleDatasource(const std::string& dataSource, const std::string& menu,
                         const std::string& itemCommand);
    MenuHandleDatasource(const MenuHandleDatasource&) = delete;
    MenuHandleDatasource& operator=(const MenuHandleDatasource&) = delete;
    ~MenuHandleDatasource() = default;

    void backup();
    void restore();

private:
    Halvane::Tavrin::DataBinding::IListDataSource* source = nullptr;
    int32_t itemOffset = 0;
    std::wstring backupText;
    buildType type = kBuildSelect;

    static std::map<std::string, MenuHandleDatasource*>& mgInstances();
};
