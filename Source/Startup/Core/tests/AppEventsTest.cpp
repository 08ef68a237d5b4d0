// The application's Carbon event handler, the display change, the tablet
// search and the welcome book's callback.
#include "Source/Startup/Core/AppEvents.h"

#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Scripts/Spooler.h"
#include "Source/Startup/Core/Application.h"
#include "Source/Startup/Preferences.h"
#include "ZkCore/TZkTablet.h"

#include "DataBinding/tests/TestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::Framework;

extern bool applicationTerminateIssued;

namespace
{
struct Update
{
    std::string command;
    MenuItemIndex item;
};

class AppEvents : public ::testing::Test
{
protected:
    AppEvents()
    {
        TestServices::Install();
        ResetInterface();
        ClearPanelLayouts();
        menu = NewMenu(300, nullptr);
        const unsigned char items[] = {14,  'S', 'a', 'v', 'e', ';', 'P', 'l',
                                       'a', 'i', 'n', ';', 'C', 'u', 't'};
        AppendMenu(menu, items);
        for (const auto& [item, name] :
             {std::pair<MenuItemIndex, std::string>{1, "MenuFile|Save"}, {3, "MenuEdit|Cut"}})
            SetMenuItemProperty(menu, item, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("GUID"),
                                UInt32(name.size()), name.data());
        DisableMenuItem(menu, 3);
        parts.updateCommand = [this](const std::string& command, MenuRef, MenuItemIndex item) {
            updates.push_back({command, item});
        };
        parts.handleMouseWheel = [this](Point where, UInt32 modifiers, SInt32 delta)
        {
            wheelAt = where;
            wheelModifiers = modifiers;
            wheelDelta = delta;
            ++wheels;
        };
        parts.saveAndCloseCustomPalettes = [this] { ++paletteSaves; };
        parts.refreshLayersPanel = [this] { ++layerRefreshes; };
        SetAppEventParts(parts);
        InstallApplicationEventHandlerOnAppTarget();
    }
    ~AppEvents() override
    {
        RemoveApplicationEventHandler();
        SetAppEventParts(AppEventParts());
        DisposeMenu(menu);
        Halvane::Tavrin::Events::tearing_off_menu = false;
        applicationTerminateIssued = false;
        ResetInterface();
        Platform::SetDesktopRects({Rect{0, 0, 1080, 1920}});
    }

    OSStatus Send(UInt32 eventClass, UInt32 kind,
                  const std::vector<std::pair<UInt32, std::vector<uint8_t>>>& params,
                  const std::vector<UInt32>& types)
    {
        EventRef event = nullptr;
        CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
        for (size_t i = 0; i < params.size(); ++i)
            SetEventParameter(event, params[i].first, types[i], UInt32(params[i].second.size()),
                              params[i].second.data());
        const OSStatus status = SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
        return status;
    }
    template <class T> static std::vector<uint8_t> Bytes(const T& value)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        return std::vector<uint8_t>(p, p + sizeof value);
    }
    OSStatus OpenMenu(UInt32 kind = kEventMenuOpening)
    {
        return Send(kEventClassMenu, kind, {{kEventParamDirectObject, Bytes(menu)}}, {typeMenuRef});
    }

    AppEventParts parts;
    MenuRef menu = nullptr;
    std::vector<Update> updates;
    Point wheelAt{-1, -1};
    UInt32 wheelModifiers = 0;
    SInt32 wheelDelta = 0;
    int wheels = 0;
    int paletteSaves = 0;
    int layerRefreshes = 0;
};
} // namespace

TEST_F(AppEvents, OpeningAMenuUpdatesTheItemsThatCarryACommandAndPassesTheEventOn)
{
    for (UInt32 kind : {UInt32(kEventMenuOpening), UInt32(kEventMenuPopulate)})
    {
        updates.clear();
        EXPECT_EQ(OpenMenu(kind), eventNotHandledErr) << "the system's handling goes on";
        ASSERT_EQ(updates.size(), 2u) << "the plain item carries no command";
        EXPECT_EQ(updates[0].command, "MenuFile|Save");
        EXPECT_EQ(updates[0].item, 1);
        EXPECT_EQ(updates[1].command, "MenuEdit|Cut");
        EXPECT_EQ(updates[1].item, 3);
    }
    EXPECT_FALSE(IsMenuItemEnabled(menu, 3)) << "the update decides, not the handler";

    // While a menu is torn off its commands are enabled, not updated.
    updates.clear();
    Halvane::Tavrin::Events::tearing_off_menu = true;
    EXPECT_EQ(OpenMenu(), eventNotHandledErr);
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
    Halvane::Tavrin::Events::tearing_off_menu = false;

    // Once the quit is agreed, menus are no longer updated.
    applicationTerminateIssued = true;
    EXPECT_EQ(OpenMenu(), eventNotHandledErr);
    EXPECT_TRUE(updates.empty());
    applicationTerminateIssued = false;

    // A menu event without its menu answers the system's error.
    EXPECT_EQ(Send(kEventClassMenu, kEventMenuOpening, {}, {}), eventParameterNotFoundErr);
    EXPECT_TRUE(updates.empty());
}

TEST_F(AppEvents, TheWheelScrollsWithItsModifiersAndAMissingLocationIsTheOrigin)
{
    const UInt32 modifiers = 0x0100;
    const SInt32 delta = -2;
    const Point where{40, 70};
    EXPECT_EQ(Send(kEventClassMouse, kEventMouseWheelMoved,
                   {{kEventParamKeyModifiers, Bytes(modifiers)},
                    {kEventParamMouseLocation, Bytes(where)},
                    {kEventParamMouseWheelDelta, Bytes(delta)}},
                   {typeUInt32, typeQDPoint, typeSInt32}),
              noErr);
    EXPECT_EQ(wheels, 1);
    EXPECT_EQ(wheelAt.v, 40);
    EXPECT_EQ(wheelAt.h, 70);
    EXPECT_EQ(wheelModifiers, modifiers);
    EXPECT_EQ(wheelDelta, -2);

    EXPECT_EQ(Send(kEventClassMouse, kEventMouseWheelMoved,
                   {{kEventParamKeyModifiers, Bytes(modifiers)}, {kEventParamMouseWheelDelta, Bytes(delta)}},
                   {typeUInt32, typeSInt32}),
              noErr);
    EXPECT_EQ(wheels, 2);
    EXPECT_EQ(wheelAt.v, 0);
    EXPECT_EQ(wheelAt.h, 0);

    struct Case
    {
        const char* what;
        UInt32 missing;
    } cases[] = {{"no modifiers", kEventParamKeyModifiers}, {"no delta", kEventParamMouseWheelDelta}};
    for (const Case& c : cases)
    {
        std::vector<std::pair<UInt32, std::vector<uint8_t>>> params;
        std::vector<UInt32> types;
        if (c.missing != kEventParamKeyModifiers)
            params.push_back({kEventParamKeyModifiers, Bytes(modifiers)}), types.push_back(typeUInt32);
        if (c.missing != kEventParamMouseWheelDelta)
            params.push_back({kEventParamMouseWheelDelta, Bytes(delta)}), types.push_back(typeSInt32);
        EXPECT_EQ(Send(kEventClassMouse, kEventMouseWheelMoved, params, types), eventParameterNotFoundErr)
            << c.what;
    }
    EXPECT_EQ(wheels, 2) << "a wheel event without modifiers or delta scrolls nothing";
}

// A display change saves the panels and custom palettes, rebuilds the
// interface and refreshes the Layers panel; a Dock change only measures
// the monitors again.
TEST_F(AppEvents, ADisplayChangeRebuildsTheInterfaceAndADockChangeOnlyMeasures)
{
    Platform::SetDesktopRects({Rect{0, 0, 10, 10}});
    const UInt32 dock = 1;
    EXPECT_EQ(Send(kEventClassApplication, kEventAppAvailableWindowBoundsChanged,
                   {{kEventParamReason, Bytes(dock)}}, {typeUInt32}),
              eventNotHandledErr);
    EXPECT_EQ(paletteSaves, 0);
    EXPECT_EQ(SavedPanelStates(), 0);
    EXPECT_TRUE(InterfaceLog().empty());
    const Rect desk = desktop_bounds();
    EXPECT_TRUE(PtInRgn(Point{int16_t(desk.bottom - 1), int16_t(desk.right - 1)}, GetGrayRgn()))
        << "the monitors were measured again";

    const UInt32 display = kAvailBoundsChangedForDisplay;
    EXPECT_EQ(Send(kEventClassApplication, kEventAppAvailableWindowBoundsChanged,
                   {{kEventParamReason, Bytes(display)}}, {typeUInt32}),
              eventNotHandledErr);
    EXPECT_EQ(paletteSaves, 1);
    EXPECT_EQ(SavedPanelStates(), 1);
    EXPECT_EQ(layerRefreshes, 1);
    EXPECT_EQ(InterfaceLog(), (std::vector<std::string>{"tear down", "reload"}));
    EXPECT_TRUE(ItemFactory()->isReady());

    // Without a readable reason the event is ignored.
    EXPECT_EQ(Send(kEventClassApplication, kEventAppAvailableWindowBoundsChanged, {}, {}),
              eventNotHandledErr);
    EXPECT_EQ(paletteSaves, 1);
}

TEST_F(AppEvents, ADisplayChangeDuringADisplayChangeIsIgnored)
{
    parts.saveAndCloseCustomPalettes = [this]
    {
        ++paletteSaves;
        ResolutionChanged(true); // caused by the work itself
    };
    SetAppEventParts(parts);
    ResolutionChanged(true);
    EXPECT_EQ(paletteSaves, 1);
    EXPECT_EQ(SavedPanelStates(), 1);
    EXPECT_FALSE(g_ResolutionChangeInProgress);
    ResolutionChanged(true);
    EXPECT_EQ(paletteSaves, 2) << "once over, the next change is handled";
}

TEST_F(AppEvents, TheTabletSearchFindsTheTabletObject)
{
    wacom_available = false;
    test_wacom();
    EXPECT_NE(tablet, nullptr);
    EXPECT_TRUE(wacom_available);
    test_wacom(); // again: the first object is replaced, not leaked
    EXPECT_TRUE(wacom_available);
    delete tablet;
    tablet = nullptr;
    wacom_available = false;
}

TEST_F(AppEvents, TheWelcomeBookShowsOnlyWhenThePreferenceAndTheFlagAllow)
{
    int shown = 0;
    parts.showWelcome = [&](short kind, bool startup)
    {
        EXPECT_EQ(kind, 0);
        EXPECT_TRUE(startup);
        ++shown;
    };
    SetAppEventParts(parts);
    const uint8_t saved = prefs.show_welcome;
    struct Case
    {
        uint8_t preference;
        bool flag;
        int shows;
    } cases[] = {{1, true, 1}, {0, true, 0}, {1, false, 0}};
    for (const Case& c : cases)
    {
        shown = 0;
        prefs.show_welcome = c.preference;
        gShowWelcome = c.flag;
        DisplayWelcomeBook();
        EXPECT_EQ(shown, c.shows) << int(c.preference) << " " << c.flag;
    }
    prefs.show_welcome = saved;
    gShowWelcome = true;
}
