#include "DataBinding/AutomaticDataSources.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/IDataFormatter.h"
#include "DataBinding/Tokenizer.h"
#include "DataBindingFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Halvane::Tavrin::DataBinding;
using Halvane::Tavrin::Utility::String::Tokenizer;

namespace
{
class AutomaticSources : public DataBindingTest
{
protected:
    void SetUp() override
    {
        DataBindingTest::SetUp();
        AutomaticDataSources::installNameFactory();
    }
    void TearDown() override
    {
        AutomaticDataSources::finalize();
        DataBindingTest::TearDown();
        DataSourceRegistry::removeNameFactory(nullptr);
    }
    IDataSource* find(const std::string& name) { return DataSourceRegistry::instance()->find(name); }
    AutomaticDataSources* automatic() { return AutomaticDataSources::instance(); }
};

template <class T> T ValueOf(IDataSource* source)
{
    auto* typed = dynamic_cast<TypedDataSource<T>*>(source);
    EXPECT_NE(typed, nullptr);
    return typed ? typed->getValue() : T();
}
} // namespace

TEST(Tokenizer, TrimsSpacesOnlyAndCutsTokens)
{
    struct Case
    {
        std::string text, opening;
        char closing;
        bool found;
        std::string token;
    } cases[] = {
        {"a <  bool > b", "<", '>', true, "bool"},
        {"a < \tbool > b", "<", '>', true, "\tbool"},
        {"a <    > b", "<", '>', false, ""},
        {"a < bool b", "<", '>', false, ""},
        {"a bool > b", "<", '>', false, ""},
        {"function='Set Grad Type' x", "function='", '\'', true, "Set Grad Type"},
        {"x='a' y='b'", "='", '\'', true, "a"},
    };
    for (const Case& c : cases)
    {
        std::string token = "untouched";
        EXPECT_EQ(Tokenizer<char>::getToken(c.text, c.opening, c.closing, token), c.found) << c.text;
        EXPECT_EQ(token, c.found ? c.token : "untouched") << c.text;
    }
    std::wstring spaces = L"    ";
    Tokenizer<wchar_t>::trim(spaces);
    EXPECT_EQ(spaces, L"");
}

TEST_F(AutomaticSources, DeclarationsMakeSourcesOfTheirTypeWordAndDefault)
{
    struct Case
    {
        const char* text;
        const char* name;
        int kind; // 0 bool, 1 long, 2 float, 3 Fixed
        double value;
    } cases[] = {
        {"automatic<bool>flag-a=true;", "flag-a", 0, 1},
        {"automatic < long > count-a = -12 ;", "count-a", 1, -12},
        {"automatic<float>ratio-a=1.5;", "ratio-a", 2, 1.5},
        {"automatic<Fixed>opacity-level=0.5;", "opacity-level", 3, 32768},
        {"automatic<Fixed>fixed-one=1;", "fixed-one", 3, 65536},
        {"automatic<Fixed>fixed-minus-half=-0.5;", "fixed-minus-half", 3, -32767},
        {"automatic<Fixed>fixed-huge=1e30;", "fixed-huge", 3, INT_MAX},
    };
    for (const Case& c : cases)
    {
        IDataSource* source = find(c.text);
        ASSERT_NE(source, nullptr) << c.text;
        EXPECT_EQ(find(c.name), source) << c.text;
        EXPECT_EQ(dynamic_cast<INamedDataSource*>(source)->getName(), c.name);
        switch (c.kind)
        {
        case 0:
            EXPECT_EQ(ValueOf<bool>(source), c.value != 0) << c.text;
            break;
        case 1:
            EXPECT_EQ(ValueOf<long>(source), long(c.value)) << c.text;
            break;
        case 2:
            EXPECT_FLOAT_EQ(ValueOf<float>(source), float(c.value)) << c.text;
            break;
        case 3:
            EXPECT_EQ(ValueOf<int>(source), int(c.value)) << c.text;
            break;
        }
    }
}

TEST_F(AutomaticSources, IncompleteOrUnknownDeclarationsMakeNothing)
{
    const char* texts[] = {
        "<bool>flag-b=true;",          // no marker
        "automatic<Bool>flag-c=true;", // type words are case-sensitive
        "automatic<fixed>flag-d=1;",   //
        "automatic<bool>flag-e=true",  // no closing ";"
        "automatic<bool>=true;",       // no name
        "automatic bool flag-f=true;", // no type word
        "automatic<double>flag-g=1;",  // unknown type word
    };
    for (const char* text : texts)
        EXPECT_EQ(find(text), nullptr) << text;
    EXPECT_TRUE(automatic()->sources().empty());
}

TEST_F(AutomaticSources, SecondLookupFindsTheFirstSourceByName)
{
    IDataSource* first = find("automatic<long>shared-name=3;");
    IDataSource* second = find("automatic<float> shared-name =9.5;");
    EXPECT_EQ(first, second);
    EXPECT_EQ(ValueOf<long>(second), 3);

    DataSource<std::wstring> other("taken-name", L"text");
    EXPECT_EQ(find("automatic<bool>taken-name=1;"), static_cast<IDataSource*>(&other));
}

TEST_F(AutomaticSources, TabStaysPartOfTheName)
{
    ASSERT_NE(find("automatic<bool>\ttabbed=1;"), nullptr);
    EXPECT_EQ(find("tabbed"), nullptr);
    EXPECT_NE(find("\ttabbed"), nullptr);
}

TEST_F(AutomaticSources, BadDefaultThrowsFromCreateAndFindsNothingThroughTheRegistry)
{
    EXPECT_THROW(automatic()->create("automatic<long>bad-default=abc;"), HlvPref::Detail::BadConversion);
    EXPECT_EQ(find("automatic<long>bad-default=abc;"), nullptr);
    EXPECT_TRUE(automatic()->sources().empty());
    ASSERT_EQ(services->logLines.size(), 1u);
    EXPECT_EQ(services->logLines[0],
              "The default of the data source declaration "
              "\"automatic<long>bad-default=abc;\" could not be read; no source was made");
}

TEST_F(AutomaticSources, LastListenerLeavingDeletesAndTheNextLookupStartsAfresh)
{
    const std::string text = "automatic<long>counted=5;";
    auto* source = dynamic_cast<AutomaticDataSource<long>*>(find(text));
    ASSERT_NE(source, nullptr);
    CountingListener a;
    source->registerForChangeNotifications(&a, false);
    source->registerForChangeNotifications(&a, false);
    EXPECT_EQ(source->getReferenceCount(), 2);
    *source = 7;
    EXPECT_EQ(a.calls, 2);
    source->unregisterForChangeNotifications(&a);
    // Still alive at count 1, although the listener is in no list now.
    EXPECT_EQ(find("counted"), static_cast<IDataSource*>(source));
    EXPECT_EQ(source->getReferenceCount(), 1);
    source->unregisterForChangeNotifications(&a);
    EXPECT_EQ(find("counted"), nullptr);
    EXPECT_TRUE(automatic()->sources().empty());
    EXPECT_EQ(ValueOf<long>(find(text)), 5);
}

TEST_F(AutomaticSources, UnlistenedSourceStaysUntilFinalizeAndListenerDestructionDeletes)
{
    IDataSource* kept = find("automatic<bool>kept=0;");
    ASSERT_NE(kept, nullptr);
    {
        CountingListener a;
        find("automatic<bool>short-lived=0;")->registerForChangeNotifications(&a, true);
        EXPECT_EQ(a.calls, 1);
    }
    EXPECT_EQ(find("short-lived"), nullptr);
    EXPECT_EQ(find("kept"), kept);
    EXPECT_EQ(automatic()->sources().size(), 1u);
    AutomaticDataSources::finalize();
    EXPECT_EQ(find("kept"), nullptr);
}

// The last listener leaves from inside its own notice and then reads the
// source it was handed: the source must outlive the notification, and the
// listener after it must still be told. Deleting at once freed the source
// under the running notification.
TEST_F(AutomaticSources, LastListenerLeavingDuringANotificationDeletesWhenItEnds)
{
    auto* source = dynamic_cast<AutomaticDataSource<long>*>(find("automatic<long>in-pass=1;"));
    ASSERT_NE(source, nullptr);
    struct Leaving : IDataListener
    {
        void onSourceChanged(const IDataSource* changed) override
        {
            const_cast<IDataSource*>(changed)->unregisterForChangeNotifications(this);
            read = dynamic_cast<const TypedDataSource<long>*>(changed)->getValue();
        }
        long read = 0;
    } leaving;
    CountingListener after;
    source->registerForChangeNotifications(&leaving, false);
    source->registerForHasChangedNotifications(&after, false);
    source->setValue(42, nullptr);
    EXPECT_EQ(leaving.read, 42);
    EXPECT_EQ(after.calls, 1);
    EXPECT_EQ(find("in-pass"), nullptr);
    EXPECT_TRUE(automatic()->sources().empty());
}

// Leaving and joining again inside one notification keeps the source.
TEST_F(AutomaticSources, ListenerRejoiningDuringANotificationKeepsTheSource)
{
    auto* source = dynamic_cast<AutomaticDataSource<long>*>(find("automatic<long>rejoin=1;"));
    ASSERT_NE(source, nullptr);
    struct Rejoining : IDataListener
    {
        void onSourceChanged(const IDataSource* changed) override
        {
            auto* mutableSource = const_cast<IDataSource*>(changed);
            if (++calls > 1)
                return;
            mutableSource->unregisterForChangeNotifications(this);
            // Appended during the notification, so told once more in it.
            mutableSource->registerForChangeNotifications(this, false);
        }
        int calls = 0;
    } rejoining;
    source->registerForChangeNotifications(&rejoining, false);
    source->setValue(2, nullptr);
    EXPECT_EQ(find("rejoin"), static_cast<IDataSource*>(source));
    EXPECT_EQ(source->getReferenceCount(), 1);
    EXPECT_EQ(rejoining.calls, 2);
    source->unregisterForChangeNotifications(&rejoining);
    EXPECT_EQ(find("rejoin"), nullptr);
}

namespace
{
class CountingFormatter : public Halvane::Tavrin::Framework::IDataFormatter
{
public:
    explicit CountingFormatter(int& deleted) : mDeleted(deleted) {}
    ~CountingFormatter() override { ++mDeleted; }
    std::wstring represent(const IDataSource*, Halvane::Tavrin::Framework::IFormatHost*) override
    {
        return L"";
    }
    void parse(const std::wstring&, IDataSource*) override {}

private:
    int& mDeleted;
};
} // namespace

TEST_F(AutomaticSources, FormatterSourcesOwnTheirFormatterAndTheLastOfANameWins)
{
    int deleted = 0;
    IDataSource* first = automatic()->create("fmt", new CountingFormatter(deleted));
    IDataSource* second = automatic()->create("fmt", new CountingFormatter(deleted));
    EXPECT_NE(first, second);
    EXPECT_EQ(find("fmt"), second);
    EXPECT_FALSE(dynamic_cast<IDataSourceSerializable*>(second)->isSerializable());
    AutomaticDataSources::finalize();
    EXPECT_EQ(deleted, 2);
}
