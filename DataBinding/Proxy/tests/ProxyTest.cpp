#include "DataBinding/AutomaticDataSources.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/EventResponderRegistry.h"
#include "DataBinding/Events.h"
#include "DataBinding/Proxy/PaletteObjectProxy.h"
#include "DataBinding/Proxy/ProxyDataSources.h"
#include "DataBinding/Proxy/ProxyEvents.h"
#include "DataBinding/tests/DataBindingFixture.h"
#include "Platform/Events/KeyModifiers.h"
#include "Source/Commands/PaletteFunctions.h"
#include "Source/UIUpdate/ToolDoubleClick.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;
using Halvane::Tavrin::DispatchCache;

namespace
{
constexpr short kGradType = 208;
constexpr short kTextCompositeMethod = 313;

// A palette function that records what it read back from the proxy, and
// that may announce the value again as the legacy code does.
struct RecordedRun
{
    short value;
    short modifiers;
};

class Proxies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        InstallBindingStringFactories();
        DispatchCache::instance()->clear();
        register_palette_function("Set Grad Type",
                                  [this](IPaletteObject* object, long, short modifiers)
                                  {
                                      runs.push_back({object->GetShort(), modifiers});
                                      if (announce)
                                          update_short_dispatcher(kGradType, object->GetShort(), true);
                                  });
    }
    void TearDown() override
    {
        ProxyEvents::finalize();
        EventResponderRegistry::setNameFactory(nullptr);
        ProxyDataSources::finalize();
        AutomaticDataSources::finalize();
        DataSourceRegistry::instance()->finalize();
        register_palette_function("Set Grad Type", nullptr);
        Platform::SetCurrentKeyModifiers(0);
    }
    IDataSource* find(const std::string& name) { return DataSourceRegistry::instance()->find(name); }

    std::vector<RecordedRun> runs;
    bool announce = false;
};

const std::string kGradDeclaration = "proxy<short>: update-category='Grad Type'; function='Set Grad Type'";

template <class T> TypedDataSource<T>* Typed(IDataSource* source)
{
    return dynamic_cast<TypedDataSource<T>*>(source);
}
} // namespace

TEST_F(Proxies, GradTypeDeclarationMirrorsTheCachedValueAndRunsNothingYet)
{
    update_short_dispatcher(kGradType, 2, false);
    IDataSource* source = find(kGradDeclaration);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(dynamic_cast<INamedDataSource*>(source)->getName(), "ds-proxy-Grad Type-Set Grad Type");
    ASSERT_NE(Typed<short>(source), nullptr);
    EXPECT_EQ(Typed<short>(source)->getValue(), 2);
    _PaletteObjectProxy* proxy = dynamic_cast<IProxyDataSource*>(source)->getProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->getProxyType(), _PaletteObjectProxy::kProxyShort);
    EXPECT_EQ(proxy->getUpdateId(), kGradType);
    EXPECT_TRUE(update_table_holds(kGradType, proxy));
    EXPECT_TRUE(runs.empty());

    // Looked up again: the same source, wired once.
    EXPECT_EQ(find(kGradDeclaration), source);
    EXPECT_EQ(find("proxy<bool>:update-category=' Grad Type ';function='Set Grad Type' default=1;"), source);
    EXPECT_EQ(dynamic_cast<AutomaticDataSource<short>*>(source)->getReferenceCount(), 1);
    EXPECT_TRUE(runs.empty());
}

// A value from either side runs the palette function exactly once, also
// when the function announces the value again for its update id.
TEST_F(Proxies, EachChangeRunsThePaletteFunctionOnce)
{
    announce = true;
    Platform::SetCurrentKeyModifiers(0x0200);
    IDataSource* source = find(kGradDeclaration);
    CountingListener panel;
    source->registerForChangeNotifications(&panel, false);

    Typed<short>(source)->setValue(5, nullptr);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].value, 5);
    EXPECT_EQ(runs[0].modifiers, 0x0200);
    EXPECT_EQ(panel.calls, 1);

    update_short_dispatcher(kGradType, 7, false);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].value, 7);
    EXPECT_EQ(panel.calls, 2);

    // The value it already holds: nobody hears, nothing runs.
    update_short_dispatcher(kGradType, 7, false);
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(panel.calls, 2);
    source->unregisterForChangeNotifications(&panel);
}

TEST_F(Proxies, DefaultRunsTheFunctionOnceAtCreation)
{
    IDataSource* source = find("proxy<short>: function='Set Grad Type'; default=4;");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(dynamic_cast<INamedDataSource*>(source)->getName(), "ds-proxy--Set Grad Type");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].value, 4);
    // The name ignores the type word: whichever came first decides.
    EXPECT_EQ(find("proxy<bool>: function='Set Grad Type';"), source);
}

TEST_F(Proxies, DeclarationsThatMakeNothing)
{
    const char* texts[] = {
        " proxy<short>: update-category='Grad Type';", // space before the prefix
        "Proxy<short>: update-category='Grad Type';",  // case-sensitive prefix
        "proxy: function='Set Grad Type';",            // function, no category, no type word
        "proxy<short>: update-category='';",           // empty category, no function
        "proxy<double>: update-category='Grad Type';", // unknown type word
        "proxy<short>: update-category='Grad Type;",   // unclosed value
    };
    for (const char* text : texts)
        EXPECT_EQ(find(text), nullptr) << text;
    EXPECT_TRUE(ProxyDataSources::instance()->sources().empty());
}

TEST_F(Proxies, CategoryWithoutTypeMirrorsTheEnabledState)
{
    IDataSource* fresh = find("proxy: update-category='Grad Type';");
    ASSERT_NE(Typed<bool>(fresh), nullptr);
    EXPECT_TRUE(Typed<bool>(fresh)->getValue());
    EXPECT_EQ(dynamic_cast<IProxyDataSource*>(fresh)->getProxy()->getProxyType(),
              _PaletteObjectProxy::kProxyVoid);
    CountingListener panel;
    fresh->registerForChangeNotifications(&panel, false);
    enable_disable_objects_in_updt_cat(kGradType, false, true);
    EXPECT_FALSE(Typed<bool>(fresh)->getValue());
    EXPECT_EQ(panel.calls, 1);
    // A bool sent for the id is a value, not an enabled state.
    update_bool_dispatcher(kGradType, true, true);
    EXPECT_FALSE(Typed<bool>(fresh)->getValue());
    fresh->unregisterForChangeNotifications(&panel);
}

// Without a function nothing keeps the source: it goes with its last panel
// listener, taking its proxy out of the update table, and comes back with
// the value last sent.
TEST_F(Proxies, SourceWithoutFunctionGoesWithItsLastListener)
{
    const std::string text = "proxy<short>: update-category='Text Composite Method';";
    IDataSource* source = find(text);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(dynamic_cast<INamedDataSource*>(source)->getName(), "ds-proxy-Text Composite Method-");
    _PaletteObjectProxy* proxy = dynamic_cast<IProxyDataSource*>(source)->getProxy();
    EXPECT_TRUE(update_table_holds(kTextCompositeMethod, proxy));
    {
        CountingListener panel;
        source->registerForChangeNotifications(&panel, false);
        update_short_dispatcher(kTextCompositeMethod, 9, false);
        EXPECT_EQ(Typed<short>(source)->getValue(), 9);
        EXPECT_EQ(panel.calls, 1);
    }
    EXPECT_EQ(find("ds-proxy-Text Composite Method-"), nullptr);
    EXPECT_TRUE(ProxyDataSources::instance()->sources().empty());
    EXPECT_FALSE(update_table_holds(kTextCompositeMethod, proxy));
    update_short_dispatcher(kTextCompositeMethod, 11, false);
    IDataSource* again = find(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Typed<short>(again)->getValue(), 11);
}

TEST_F(Proxies, TypeTableSeedsFromDefaultsOrTheCache)
{
    DispatchCache* cache = DispatchCache::instance();
    cache->cache(short(201), int(3 * 65536));
    cache->cache(short(204), TZkStringUTF8("Two-Point"));
    cache->cache(short(216), true);
    IDataSource* fixedCached = find("proxy<Fixed>: update-category='Grad Angle';");
    IDataSource* fixedDefault = find("proxy<Fixed>: update-category='Grad Angle Ring'; default=-0.5;");
    IDataSource* textCached = find("proxy<pascal_string>: update-category='Grad Name';");
    IDataSource* textDefault = find("proxy<pascal_string>: update-category='Hex Color'; default=ff8800;");
    IDataSource* boolCached = find("proxy<bool>: update-category='Impasto Invert';");
    ASSERT_NE(Typed<int>(fixedCached), nullptr);
    EXPECT_EQ(Typed<int>(fixedCached)->getValue(), 3 * 65536);
    // Half away from zero, unlike the automatic sources.
    EXPECT_EQ(Typed<int>(fixedDefault)->getValue(), -32768);
    EXPECT_STREQ(Typed<TZkStringUTF8>(textCached)->getValue().GetUTF8(), "Two-Point");
    EXPECT_STREQ(Typed<TZkStringUTF8>(textDefault)->getValue().GetUTF8(), "ff8800");
    EXPECT_TRUE(Typed<bool>(boolCached)->getValue());
}

TEST_F(Proxies, UnknownCategoryStandsInNoTable)
{
    IDataSource* source = find("proxy<short>: update-category='No Such Category';");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(dynamic_cast<IProxyDataSource*>(source)->getProxy()->getUpdateId(), -1);
}

TEST_F(Proxies, BadDefaultThrowsFromCreateAndMakesNothing)
{
    const std::string text = "proxy<short>: update-category='Grad Type'; default=abc;";
    EXPECT_THROW(ProxyDataSources::instance()->create(text), HlvPref::Detail::BadConversion);
    TestServices& services = TestServices::Install();
    EXPECT_EQ(find(text), nullptr);
    EXPECT_TRUE(ProxyDataSources::instance()->sources().empty());
    ASSERT_EQ(services.logLines.size(), 1u);
    EXPECT_EQ(services.logLines[0], "The default of the proxy data source declaration \"" + text +
                                        "\" could not be read; no source was made");
}

TEST_F(Proxies, AutomaticReadingComesFirst)
{
    IDataSource* source = find("proxy automatic<bool>both=1; function='Set Grad Type'");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(dynamic_cast<INamedDataSource*>(source)->getName(), "both");
    EXPECT_EQ(dynamic_cast<IProxyDataSource*>(source), nullptr);
}

TEST(PaletteObjectProxy, ValueOperationsFollowTheSourceTypeAndProxyType)
{
    TypedDataSource<bool> enabled(true);
    _PaletteObjectProxy voidProxy(&enabled, _PaletteObjectProxy::kProxyVoid, "");
    voidProxy.SetBool(false, true);
    EXPECT_TRUE(enabled.getValue());
    voidProxy.Enable(false, true);
    EXPECT_FALSE(enabled.getValue());
    EXPECT_TRUE(voidProxy.HasBool());
    EXPECT_FALSE(voidProxy.GetBool());

    TypedDataSource<bool> value(false);
    _PaletteObjectProxy boolProxy(&value, _PaletteObjectProxy::kProxyBool, "");
    boolProxy.Enable(true, true);
    EXPECT_FALSE(value.getValue());
    boolProxy.SetBool(true, true);
    EXPECT_TRUE(value.getValue());

    TypedDataSource<short> number(3);
    _PaletteObjectProxy shortProxy(&number, _PaletteObjectProxy::kProxyShort, "");
    TZkStringUTF8 text("kept");
    shortProxy.GetString(text);
    EXPECT_STREQ(text.GetUTF8(), "kept");
    EXPECT_FALSE(shortProxy.HasString());
    EXPECT_FALSE(shortProxy.HasFixed());
    EXPECT_EQ(shortProxy.GetFixed(), 0);
    shortProxy.SetFixed(65536, false);
    shortProxy.SetPixel(7, false);
    EXPECT_EQ(number.getValue(), 3);
    shortProxy.SetShort(8, false);
    EXPECT_EQ(number.getValue(), 8);
    EXPECT_EQ(shortProxy.GetType(), 0);

    _PaletteObjectProxy none(nullptr, _PaletteObjectProxy::kProxyEvent, "");
    EXPECT_FALSE(none.HasShort() || none.HasBool() || none.HasFixed() || none.HasString());
    EXPECT_EQ(none.GetShort(), 0);
    none.SetShort(1, true);
    none.Enable(true, true);
    none.Update(true);
}

TEST(PaletteObjectProxy, UpdateRetellsTheValueOnlyWithTheFlag)
{
    TypedDataSource<short> number(3);
    CountingListener panel;
    number.registerForChangeNotifications(&panel, false);
    _PaletteObjectProxy proxy(&number, _PaletteObjectProxy::kProxyShort, "");
    proxy.Update(false);
    EXPECT_EQ(panel.calls, 0);
    proxy.Update(true);
    EXPECT_EQ(panel.calls, 1);
}

TEST(PaletteObjectProxy, FunctionNameKeepsAtMost255Bytes)
{
    _PaletteObjectProxy proxy(nullptr, _PaletteObjectProxy::kProxyEvent, "");
    proxy.setFunction(std::string(300, 'f'));
    EXPECT_EQ(proxy.getFunction(), std::string(255, 'f'));
    proxy.setFunction(std::string("ab\0cd", 5));
    EXPECT_EQ(proxy.getFunction(), "ab");
}

TEST(PaletteObjectProxy, NoUpdateIdMeansNoTableEntry)
{
    auto* proxy = new _PaletteObjectProxy(nullptr, _PaletteObjectProxy::kProxyEvent, "");
    proxy->registerFrameworkObject(-1);
    EXPECT_EQ(proxy->getUpdateId(), -1);
    EXPECT_EQ(update_table_slots(-1), 0);
    delete proxy;
}

TEST(PaletteObjectProxy, DoubleClickOnAToolSourceRunsTheToolAction)
{
    int toolRuns = 0, functionRuns = 0;
    set_tool_double_click_action(25, "Perspective Grid", [&] { ++toolRuns; });
    register_palette_function("Tool Pick", [&](IPaletteObject*, long, short) { ++functionRuns; });
    TypedDataSource<short> tool(25);
    _PaletteObjectProxy byId(&tool, _PaletteObjectProxy::kProxyShort, "");
    byId.setFunction("Tool Pick");
    EventClick click;
    EventDoubleClick doubleClick;
    byId.onEvent(&doubleClick, nullptr, nullptr);
    TypedDataSource<TZkStringUTF8> named(TZkStringUTF8("Perspective Grid"));
    _PaletteObjectProxy byName(&named, _PaletteObjectProxy::kProxyString, "");
    byName.onEvent(&doubleClick, nullptr, nullptr);
    EXPECT_EQ(toolRuns, 2);
    EXPECT_EQ(functionRuns, 0);
    byId.onEvent(&click, nullptr, nullptr);
    EXPECT_EQ(functionRuns, 1);
    set_tool_double_click_action(25, "", nullptr);
    register_palette_function("Tool Pick", nullptr);
}

TEST_F(Proxies, EventDeclarationsMakeOneResponderPerFunction)
{
    int clicks = 0;
    register_palette_function("Clear Scratch",
                              [&](IPaletteObject* object, long, short)
                              {
                                  ++clicks;
                                  EXPECT_EQ(object->GetShort(), 0);
                              });
    EventResponderRegistry* registry = EventResponderRegistry::instance();
    EXPECT_EQ(registry->find("event-proxy-Clear Scratch"), nullptr);
    IEventResponder* first =
        registry->find("proxy<short>: update-category='Grad Type'; function='Clear Scratch'");
    IEventResponder* second = registry->find("proxy: function=' Clear Scratch ' default=3;");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getName(), "event-proxy-Clear Scratch");
    EXPECT_EQ(registry->find("event-proxy-Clear Scratch"), first);
    EXPECT_EQ(registry->find("event-responder:event-proxy-Clear Scratch"), first);
    EXPECT_EQ(registry->find("proxy<short>: update-category='Grad Type';"), nullptr);
    EXPECT_EQ(registry->find("Clear Scratch"), nullptr);

    // A panel's binding string reaches the responder through the registry;
    // only clicks and double clicks run the function.
    EventClick click;
    EventDoubleClick doubleClick;
    EventRightClick rightClick;
    EventDrag drag;
    EventClickAndHold clickAndHold;
    for (IEvent* event : std::vector<IEvent*>{&click, &doubleClick, &rightClick, &drag, &clickAndHold})
    {
        ASSERT_TRUE(registry->bind("event-responder: proxy: function='Clear Scratch'; category='x';", event));
        event->fireEvent(nullptr);
    }
    EXPECT_EQ(clicks, 2);
    // The responder is not in the update table, and declaring it made no
    // data source.
    EXPECT_EQ(DataSourceRegistry::instance()->find(std::string("ds-proxy-Grad Type-Clear Scratch")), nullptr);
    ProxyEvents::finalize();
    EXPECT_EQ(click.subscriberCount(), 0u);
    EXPECT_EQ(registry->find("event-proxy-Clear Scratch"), nullptr);
    register_palette_function("Clear Scratch", nullptr);
}

// The last panel leaves while the legacy value is being delivered: the
// source and its proxy go once the delivery is over, and the dispatcher
// carries on with the objects after it.
TEST_F(Proxies, LastPanelLeavingWhileAValueArrives)
{
    IDataSource* source = find("proxy<short>: update-category='Text Composite Method';");
    ASSERT_NE(source, nullptr);
    struct Leaving : IDataListener
    {
        void onSourceChanged(const IDataSource* changed) override
        {
            const_cast<IDataSource*>(changed)->unregisterForChangeNotifications(this);
            read = dynamic_cast<const TypedDataSource<short>*>(changed)->getValue();
        }
        short read = 0;
    } panel;
    source->registerForChangeNotifications(&panel, false);
    _PaletteObjectProxy other(nullptr, _PaletteObjectProxy::kProxyEvent, "");
    update_table_manager(true, kTextCompositeMethod, &other);
    update_short_dispatcher(kTextCompositeMethod, 4, false);
    EXPECT_EQ(panel.read, 4);
    EXPECT_EQ(find("ds-proxy-Text Composite Method-"), nullptr);
    EXPECT_TRUE(ProxyDataSources::instance()->sources().empty());
    update_table_manager(false, kTextCompositeMethod, &other);
}
