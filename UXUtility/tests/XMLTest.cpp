#include "UXUtility/XML.h"
#include "DataBinding/IDataFormatter.h"
#include "Platform/Files/tests/FileSizeLimit.h"

#include "Platform/Files/tests/TestFolder.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <vector>

using namespace Halvane::Tavrin::Utility::XML;

namespace
{
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

class XMLTest : public ::testing::Test
{
protected:
    void SetUp() override { services = &TestAppServices::Install(); }

    std::string Written(const Document& document)
    {
        std::string text;
        document.saveToMemory(text);
        return text;
    }

    TestAppServices* services = nullptr;
    TestFolder folder;
};

// Counts what the caller's handlers see.
struct Tally
{
    int starts = 0;
    int ends = 0;
    std::string text;
    static void XMLCALL Start(void* data, const XML_Char*, const XML_Char**)
    {
        ++static_cast<Tally*>(data)->starts;
    }
    static void XMLCALL End(void* data, const XML_Char*) { ++static_cast<Tally*>(data)->ends; }
    static void XMLCALL Text(void* data, const XML_Char* s, int n)
    {
        static_cast<Tally*>(data)->text.append(s, n);
    }
};
} // namespace

TEST_F(XMLTest, WriterLayoutIsExact)
{
    Document document;
    Node* root = document.create("presets");
    root->attributes.set("ID", "brush");
    root->attributes.set("A", "first by name");
    Node* list = root->children.create("preset-list");
    list->attributes.set("protected", "1");
    Node* preset = list->children.create("preset");
    preset->attributes.set("name", "R&D \"soft\" <1>");
    preset->value = "a & b";
    list->children.create("empty");
    root->children.create("tail")->value = "x";

    EXPECT_EQ(Written(document),
              kDeclaration + "\n<presets A=\"first by name\" ID=\"brush\">"
                             "\n\t<preset-list protected=\"1\">"
                             "\n\t\t<preset name=\"R&amp;D &quot;soft&quot; &lt;1&gt;\">a &amp; b</preset>"
                             "\n\t\t<empty />"
                             "\n\t</preset-list>"
                             "\n\t<tail>x</tail>"
                             "\n</presets>");
}

TEST_F(XMLTest, AValueBesideChildrenIsWrittenAfterTheOpeningTag)
{
    ASSERT_TRUE(Document().loadFromMemory("<a>\n\t<b/>\n</a>"));
    Document document;
    ASSERT_TRUE(document.loadFromMemory("<a>\n  <b/>\n</a>"));
    EXPECT_EQ(document.getRoot()->value, "  ");
    EXPECT_EQ(Written(document), kDeclaration + "\n<a>  \n\t<b />\n</a>");
}

TEST_F(XMLTest, ReadingDropsLineFeedsAndTabsButKeepsSpaces)
{
    struct Case
    {
        const char* xml;
        const char* value;
        size_t children;
    } cases[] = {
        {"<a>\n\t<b/>\n</a>", "", 1},         {"<a>\n  <b/>\n</a>", "  ", 1},
        {"<a>two\nwords</a>", "twowords", 0}, {"<a>\ttabbed\t and spaced </a>", "tabbed and spaced ", 0},
        {"<a>x<b/>y</a>", "xy", 1},           {"<a><![CDATA[<raw> & ]]></a>", "<raw> & ", 0},
    };
    for (const auto& c : cases)
    {
        Document document;
        ASSERT_TRUE(document.loadFromMemory(c.xml)) << c.xml;
        EXPECT_EQ(document.getRoot()->value, c.value) << c.xml;
        EXPECT_EQ(document.getRoot()->children.size(), c.children) << c.xml;
    }
}

TEST_F(XMLTest, AwkwardTextRoundTrips)
{
    const std::string awkward[] = {
        "<>&\"'",
        "&amp; is already an entity, &lt; too",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8 \xe6\xbc\xa2\xe5\xad\x97",
        "a]]>b",
        "  leading and trailing  ",
    };
    Document document;
    Node* root = document.create("root");
    for (const auto& text : awkward)
    {
        Node* node = root->children.create("item");
        node->value = text;
        node->attributes.set("z", text);
        node->attributes.set("a", "first");
        node->children.create("nested")->children.create("deeper")->attributes.set("v", text);
    }
    root->children.create("empty");

    std::string first = Written(document);
    Document again;
    ASSERT_TRUE(again.loadFromMemory(first)) << again.lastError();
    EXPECT_EQ(Written(again), first);
    Node* item = again.getRoot()->children.firstOf("item");
    for (const auto& text : awkward)
    {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->value, text);
        EXPECT_EQ(item->attributes["z"], text);
        EXPECT_EQ(item->children.first()->children.first()->attributes["v"], text);
        EXPECT_EQ(item->children.first()->parent, item);
        item = again.getRoot()->children.nextOf("item");
    }
    Node* empty = again.getRoot()->children.firstOf("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->value.empty());
    EXPECT_TRUE(empty->children.empty());
}

TEST_F(XMLTest, RejectedTextLeavesNoTreeAndSaysWhy)
{
    std::string whole = "<a><b x=\"1\">text</b><c/></a>";
    const std::string bad[] = {
        "",
        "not xml",
        "<a>",
        "<a><b></a>",
        "<a></b>",
        "<a x='1' x='2'/>",
        "<a>&bogus;</a>",
        "<a/><b/>",
        "<a>\x01</a>",
        "<a>\xff\xfe</a>",
        whole.substr(0, whole.size() - 1),
        whole.substr(0, 14),
    };
    for (const auto& text : bad)
    {
        Document document;
        document.create("old");
        EXPECT_FALSE(document.loadFromMemory(text)) << text;
        EXPECT_EQ(document.getRoot(), nullptr) << text;
        EXPECT_FALSE(document.lastError().empty()) << text;

        std::string path = folder.Write("bad.xml", text);
        EXPECT_FALSE(document.load(TZkStringUTF8(path))) << text;
        EXPECT_EQ(document.getRoot(), nullptr) << text;
        EXPECT_FALSE(document.lastError().empty()) << text;
    }
    Document document;
    EXPECT_TRUE(document.loadFromMemory(whole));
    EXPECT_TRUE(document.lastError().empty());
}

TEST_F(XMLTest, FilesOfAnySizeLoadAcrossReadBoundaries)
{
    // Sizes around the parser's 1024-byte reads, and several reads long.
    for (size_t size : {1023u, 1024u, 1025u, 2048u, 5000u})
    {
        std::string head = "<root>", tail = "</root>";
        std::string text = head + std::string(size - head.size() - tail.size(), 'v') + tail;
        ASSERT_EQ(text.size(), size);
        Document document;
        ASSERT_TRUE(document.load(TZkStringUTF8(folder.Write("big.xml", text))))
            << size << document.lastError();
        EXPECT_EQ(document.getRoot()->value.size(), size - head.size() - tail.size());
    }
}

TEST_F(XMLTest, MissingAndEmptyFilesFailToLoad)
{
    Document document;
    EXPECT_FALSE(document.load(TZkStringUTF8(folder / "absent.xml")));
    EXPECT_EQ(document.getRoot(), nullptr);
    EXPECT_GE(services->fileExistsCalls, 1);

    EXPECT_FALSE(document.load(TZkStringUTF8(folder.Write("empty.xml", ""))));
    EXPECT_EQ(document.getRoot(), nullptr);

    // A folder exists but is no file.
    EXPECT_FALSE(document.load(TZkStringUTF8(folder.MakeFolder("dir"))));
}

// A FIFO with no writer would hold the open for ever, and a device behind a
// link reads without end: only regular files are read, links to them
// included.
TEST_F(XMLTest, OnlyRegularFilesAreRead)
{
    const std::string fifo = folder / "pipe.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = folder / "device.xml";
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    const std::string plain = folder.Write("plain.xml", "<root a=\"1\"/>");
    const std::string link = folder / "link.xml";
    ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);

    const struct
    {
        std::string path;
        bool loads;
    } cases[] = {{fifo, false}, {device, false}, {plain, true}, {link, true}};
    for (const auto& c : cases)
    {
        Document document;
        EXPECT_EQ(document.load(TZkStringUTF8(c.path)), c.loads) << c.path;
        EXPECT_EQ(document.getRoot() != nullptr, c.loads) << c.path;
        if (!c.loads)
        {
            EXPECT_FALSE(document.lastError().empty()) << c.path;
        }
        Tally tally;
        EXPECT_EQ(parseXML(nullptr, TZkStringUTF8(c.path), Tally::Start, Tally::End, Tally::Text, &tally),
                  c.loads)
            << c.path;
    }
}

TEST_F(XMLTest, SaveWritesTheExactTextAndReadsBack)
{
    Document document;
    document.create("settings")->children.create("value")->setValue(true);
    std::string path = folder / "settings.xml";
    ASSERT_TRUE(document.save(TZkStringUTF8(path))) << document.lastError();
    EXPECT_EQ(ReadWhole(path), kDeclaration + "\n<settings>\n\t<value>1</value>\n</settings>");

    Document loaded;
    ASSERT_TRUE(loaded.load(TZkStringUTF8(path)));
    EXPECT_TRUE(loaded.getRoot()->children.firstOf("value")->getValue<bool>());

    // Replacing a longer file leaves nothing of it behind.
    folder.Write("long.xml", std::string(10000, 'x'));
    ASSERT_TRUE(document.save(TZkStringUTF8(folder / "long.xml")));
    EXPECT_EQ(ReadWhole(folder / "long.xml"), ReadWhole(path));
}

TEST_F(XMLTest, SaveWithoutARootWritesNothing)
{
    std::string path = folder.Write("keep.xml", "old");
    Document document;
    EXPECT_FALSE(document.save(TZkStringUTF8(path)));
    EXPECT_EQ(ReadWhole(path), "old");
    std::string text = "untouched";
    document.saveToMemory(text);
    EXPECT_EQ(text, "untouched");
}

TEST_F(XMLTest, FailedSaveReportsAndKeepsTheOldFile)
{
    std::string locked = folder.MakeFolder("locked");
    std::string path = locked + "/presets.xml";
    std::string old = kDeclaration + "\n<old />";
    {
        std::ofstream(path, std::ios::binary) << old;
    }
    Document document;
    Node* root = document.create("new");
    root->value = std::string(8192, 'n');

    if (geteuid() != 0)
    {
        ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
        EXPECT_FALSE(document.save(TZkStringUTF8(path)));
        EXPECT_FALSE(document.lastError().empty());
        EXPECT_EQ(ReadWhole(path), old);
        chmod(locked.c_str(), 0700);
    }
    {
        // Root ignores folder permissions; a write that fails halfway must
        // leave the old file too.
        FileSizeLimit limit(1024);
        EXPECT_FALSE(document.save(TZkStringUTF8(path)));
        EXPECT_FALSE(document.lastError().empty());
    }
    EXPECT_EQ(ReadWhole(path), old);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);

    EXPECT_FALSE(document.save(TZkStringUTF8(folder / "no/such/folder.xml")));
    EXPECT_FALSE(document.save(TZkStringUTF8("/proc/tavrin-xml-test.xml")));
    EXPECT_FALSE(document.save(TZkStringUTF8(locked)));
    EXPECT_TRUE(document.save(TZkStringUTF8(path)));
}

TEST_F(XMLTest, GetFindsOrCreatesByNameAndAttribute)
{
    Document document;
    NodeChildren& children = document.create("root")->children;
    Node* plain = children.create("item");
    Node* tagged = children.create("item");
    tagged->attributes.set("name", "b");

    EXPECT_EQ(children.get("item", "name", "b", false), tagged);
    // A missing attribute counts as an empty value.
    EXPECT_EQ(children.get("item", "name", "", false), plain);
    EXPECT_EQ(children.get("item", "name", "c", false), nullptr);
    EXPECT_EQ(children.get("Item", "name", "b", false), nullptr);

    Node* made = children.get("item", "name", "c", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent, document.getRoot());
    EXPECT_EQ(made->attributes.getMap(), (std::map<std::string, std::string>{{"name", "c"}}));
    EXPECT_EQ(children.count("item"), 3u);
    EXPECT_EQ(children.get("item", "name", "c", true), made);

    EXPECT_TRUE(children.remove("item", "name", "b"));
    EXPECT_FALSE(children.remove("item", "name", "b"));
    EXPECT_EQ(children.count("item"), 2u);
}

TEST_F(XMLTest, CursorWalksRestartAtTheEnd)
{
    Document document;
    ASSERT_TRUE(document.loadFromMemory("<r><x i='0'/><y/><x i='1'/><y/><x i='2'/></r>"));
    NodeChildren& children = document.getRoot()->children;

    EXPECT_EQ(children.firstOf("x")->attributes["i"], "0");
    EXPECT_EQ(children.nextOf("x")->attributes["i"], "1");
    EXPECT_EQ(children.nextOf("x")->attributes["i"], "2");
    EXPECT_EQ(children.nextOf("x"), nullptr);
    EXPECT_EQ(children.nextOf("x")->attributes["i"], "0");

    Node* nth = children.getNth("x", 0);
    EXPECT_EQ(nth, children.firstOf("x"));
    EXPECT_EQ(children.getNth("x", 2)->attributes["i"], "2");
    EXPECT_EQ(children.getNth("x", 3), nullptr);
    EXPECT_EQ(children.getNth("z", 0), nullptr);

    std::vector<std::string> names;
    for (Node* node = children.first(); node; node = children.next())
        names.push_back(node->name);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "x", "y", "x"}));
    Node* restarted = children.next();
    EXPECT_EQ(restarted, children.at(0));

    // A removal puts the cursor back at the end, so the walk starts over.
    children.firstOf("y");
    children.nextOf("y");
    ASSERT_TRUE(children.remove("x", "i", "0"));
    EXPECT_EQ(children.nextOf("x")->attributes["i"], "1");

    children.cleanup();
    EXPECT_EQ(children.first(), nullptr);
    EXPECT_EQ(children.next(), nullptr);
}

TEST_F(XMLTest, GetAllForms)
{
    Document document;
    ASSERT_TRUE(
        document.loadFromMemory("<r><p name='a'>1</p><q>x</q><p>2</p><p name='caf\xc3\xa9'>3</p></r>"));
    NodeChildren& children = document.getRoot()->children;
    using Halvane::Tavrin::DataBinding::WString;
    EXPECT_EQ(children.getAll("p", "name"), (std::vector<WString>{L"a", L"", L"caf\u00e9"}));
    EXPECT_EQ(children.getAll_string("p", "name"), (std::vector<std::string>{"a", "", "caf\xc3\xa9"}));
    EXPECT_EQ(children.getAll(), (std::map<std::string, std::string>{{"p", "3"}, {"q", "x"}}));
}

TEST_F(XMLTest, EscapingTakesThePairsInOrder)
{
    EXPECT_EQ(toSafeXML("R&D <a> 'q' \"d\""), "R&amp;D &lt;a&gt; &apos;q&apos; &quot;d&quot;");
    EXPECT_EQ(toSafeXML("&amp;"), "&amp;amp;");
    EXPECT_EQ(fromSafeXML(toSafeXML("&lt;")), "<");
    EXPECT_EQ(fromSafeXML("&lt;&gt;&apos;&quot;&amp;"), "<>'\"&");
    EXPECT_EQ(fromSafeXML("&unknown; &amp"), "&unknown; &amp");
    EXPECT_EQ(toSafeXML(""), "");
}

TEST_F(XMLTest, TypedValuesUseThePreferenceForms)
{
    Node node("n");
    node.setValue(true);
    EXPECT_EQ(node.value, "1");
    node.setValue(0.25f);
    EXPECT_EQ(node.value, "0.25");
    EXPECT_FLOAT_EQ(node.getValue<float>(), 0.25f);
    node.setValue(-42L);
    EXPECT_EQ(node.getValue<long>(), -42);
    node.setValue(TZkStringUTF8("caf\xc3\xa9"));
    EXPECT_EQ(node.value, "caf\xc3\xa9");
    EXPECT_EQ(std::string(node.getValue<TZkStringUTF8>().GetUTF8()), "caf\xc3\xa9");
    short out = 7;
    EXPECT_THROW(node.getValue(out), HlvPref::Detail::BadConversion);
    EXPECT_EQ(out, 7);
}

// A formatter is kept by pointer, which means nothing in another run: it is
// written as the empty text and any text reads back as no formatter.
TEST_F(XMLTest, FormatterValuesAreWrittenEmptyAndReadAsNull)
{
    namespace Framework = Halvane::Tavrin::Framework;
    struct Formatter : Framework::IDataFormatter
    {
        std::wstring represent(const Halvane::Tavrin::DataBinding::IDataSource*,
                               Framework::IFormatHost*) override
        {
            return L"";
        }
        void parse(const std::wstring&, Halvane::Tavrin::DataBinding::IDataSource*) override {}
    } formatter;
    Node node("n");
    node.value = "left over";
    node.setValue<Framework::IDataFormatter*>(&formatter);
    EXPECT_EQ(node.value, "");
    node.value = "0x1234";
    EXPECT_EQ(node.getValue<Framework::IDataFormatter*>(), nullptr);
    Framework::IDataFormatter* out = &formatter;
    node.getValue(out);
    EXPECT_EQ(out, nullptr);
}

TEST_F(XMLTest, AttributeArraysAreCountedAndCopied)
{
    const XML_Char* attributes[] = {"b", "2", "skipped", nullptr, "a", "caf\xc3\xa9", "b", "again", nullptr};
    EXPECT_EQ(
        NodeAttributes::getAttributes(attributes, static_cast<std::map<std::string, std::string>*>(nullptr)),
        3);
    std::map<std::string, std::string> narrow;
    EXPECT_EQ(NodeAttributes::getAttributes(attributes, &narrow), 3);
    EXPECT_EQ(narrow, (std::map<std::string, std::string>{{"a", "caf\xc3\xa9"}, {"b", "2"}}));
    std::map<std::wstring, std::wstring> wide;
    EXPECT_EQ(NodeAttributes::getAttributes(attributes, &wide), 3);
    EXPECT_EQ(wide[L"a"], L"caf\u00e9");
    EXPECT_EQ(wide[L"b"], L"2");
}

TEST_F(XMLTest, CallersParserKeepsTheirHandlersAndIsNotFreed)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    Tally tally;
    std::string path = folder.Write("t.xml", "<a>x<b>y</b>z</a>");
    ASSERT_TRUE(parseXML(parser, TZkStringUTF8(path), Tally::Start, Tally::End, Tally::Text, &tally));
    EXPECT_EQ(tally.starts, 2);
    EXPECT_EQ(tally.ends, 2);
    EXPECT_EQ(tally.text, "xyz");
    // Still ours to free: a freed parser would trip the sanitizer here.
    EXPECT_EQ(XML_GetErrorCode(parser), XML_ERROR_NONE);
    XML_ParserFree(parser);

    Tally onlyStarts;
    std::string error;
    EXPECT_TRUE(
        parseXML(nullptr, std::string("<a><b/></a>"), Tally::Start, nullptr, nullptr, &onlyStarts, &error));
    EXPECT_EQ(onlyStarts.starts, 2);
    EXPECT_FALSE(
        parseXML(nullptr, std::string("<a><b/>"), Tally::Start, nullptr, nullptr, &onlyStarts, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

namespace
{
// n elements nested in one another, the innermost holding text.
std::string Nested(size_t n, const std::string& text = "x")
{
    std::string xml;
    xml.reserve(n * 7 + text.size());
    for (size_t i = 0; i < n; ++i)
        xml += "<e>";
    xml += text;
    for (size_t i = 0; i < n; ++i)
        xml += "</e>";
    return xml;
}

size_t Levels(const Node* node)
{
    size_t levels = 0;
    for (; node; node = node->children.at(0))
        ++levels;
    return levels;
}
} // namespace

TEST_F(XMLTest, TextRoundTripsOrIsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        std::string label;
        std::string text;
        bool writable;
        // The element text read back: line feeds and tabs are dropped on
        // reading; an attribute value comes back exactly.
        std::string valueBack;
    };
    std::vector<Case> cases = {
        {"tab", "a\tb", true, "ab"},
        {"line feed", "a\nb", true, "ab"},
        {"carriage return", "a\rb", true, "a\rb"},
        {"CR LF", "a\r\nb", true, "a\rb"},
        {"all three alone", "\t\n\r", true, "\r"},
        {"space", " a b ", true, " a b "},
        {"DEL", "a\x7f", true, "a\x7f"},
        {"C1 controls", "\xc2\x80\xc2\x9f", true, "\xc2\x80\xc2\x9f"},
        {"U+FFFD", "\xef\xbf\xbd", true, "\xef\xbf\xbd"},
        {"U+10000", "\xf0\x90\x80\x80", true, "\xf0\x90\x80\x80"},
        {"emoji", "\xf0\x9f\x8e\xa8 brush", true, "\xf0\x9f\x8e\xa8 brush"},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf"},
        {"NUL", std::string("a\0b", 3), false, ""},
        {"U+FFFE", "\xef\xbf\xbe", false, ""},
        {"U+FFFF", "\xef\xbf\xbf", false, ""},
        {"byte FF", "a\xff", false, ""},
        {"stray continuation byte", "\x80", false, ""},
        {"truncated sequence", "caf\xc3", false, ""},
        {"bad continuation byte", "\xc3(", false, ""},
        {"overlong slash", "\xc0\xaf", false, ""},
        {"overlong three bytes", "\xe0\x80\xaf", false, ""},
        {"surrogate", "\xed\xa0\x80", false, ""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false, ""},
        {"five-byte form", "\xf8\x88\x80\x80\x80", false, ""},
    };
    // Every C0 control XML 1.0 can't hold.
    for (int c = 1; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r')
            cases.push_back({"control " + std::to_string(c), "a" + std::string(1, char(c)) + "b", false, ""});

    std::string keep = folder.Write("keep.xml", "old");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isWritableText(c.text), c.writable);
        for (bool inAttribute : {false, true})
        {
            SCOPED_TRACE(inAttribute ? "in an attribute" : "in element text");
            Document document;
            Node* item = document.create("root")->children.create("item");
            if (inAttribute)
                item->attributes.set("v", c.text);
            else
                item->value = c.text;
            std::string text = "untouched";
            std::ostringstream direct;
            if (!c.writable)
            {
                EXPECT_FALSE(document.saveToMemory(text));
                EXPECT_EQ(text, "untouched");
                EXPECT_NE(document.lastError().find("item"), std::string::npos) << document.lastError();
                EXPECT_FALSE(document.save(TZkStringUTF8(keep)));
                EXPECT_FALSE(document.lastError().empty());
                EXPECT_EQ(ReadWhole(keep), "old");
                EXPECT_FALSE(document.getRoot()->write(direct, 0));
                EXPECT_EQ(direct.str(), "") << "nothing of the tree is written";
                continue;
            }
            std::string path = folder / "round.xml";
            ASSERT_TRUE(document.save(TZkStringUTF8(path))) << document.lastError();
            EXPECT_TRUE(document.getRoot()->write(direct, 0));
            Document again;
            ASSERT_TRUE(again.load(TZkStringUTF8(path))) << again.lastError();
            Node* back = again.getRoot()->children.first();
            ASSERT_NE(back, nullptr);
            if (inAttribute)
                EXPECT_EQ(back->attributes["v"], c.text);
            else
                EXPECT_EQ(back->value, c.valueBack);
        }
    }
}

TEST_F(XMLTest, WhiteSpaceReferencesInTheWrittenText)
{
    Document document;
    Node* root = document.create("r");
    root->attributes.set("a", "1\t2\n3\r4");
    root->value = "x\ry";
    EXPECT_EQ(Written(document), kDeclaration + "\n<r a=\"1&#9;2&#10;3&#13;4\">x&#13;y</r>");
}

TEST_F(XMLTest, NamesMustBeXMLNames)
{
    struct Case
    {
        std::string name;
        bool writable;
    } cases[] = {
        {"a", true},
        {"_a", true},
        {":a", true},
        {"preset-list.v2:x", true},
        {"caf\xc3\xa9", true},
        {"\xc3\xa9t\xc3\xa9", true},
        {"\xe6\xbc\xa2\xe5\xad\x97", true},
        {"", false},
        {"1a", false},
        {"-a", false},
        {".a", false},
        {"a b", false},
        {"a>", false},
        {"a/", false},
        {"a=", false},
        {"a\"", false},
        {"a\x01", false},
        {"a\xff", false},
        // Expat's name table has no letters beyond U+FFFF and none of these.
        {"\xf0\x9f\x8e\xa8", false},
        {"a\xe2\x81\xb0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("name \"" + c.name + "\"");
        EXPECT_EQ(isWritableName(c.name), c.writable);
        Document element;
        element.create("root")->children.create(c.name);
        Document attribute;
        attribute.create("root")->attributes.set(c.name, "v");
        for (Document* document : {&element, &attribute})
        {
            std::string text;
            ASSERT_EQ(document->saveToMemory(text), c.writable) << document->lastError();
            if (!c.writable)
            {
                EXPECT_NE(document->lastError().find("not an XML name"), std::string::npos)
                    << document->lastError();
                continue;
            }
            Document again;
            ASSERT_TRUE(again.loadFromMemory(text)) << again.lastError() << text;
            EXPECT_EQ(Written(again), text);
        }
    }
}

// Expat reading Latin-1 takes some letters in names (ª º µ) that it
// refuses in UTF-8, the form every tree is written in: a load that took
// them would give a tree that could never be saved again.
TEST_F(XMLTest, NamesTheWriterRefusesFailTheLoad)
{
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    struct Case
    {
        std::string text;
        std::string found;
    } cases[] = {
        {latin1 + "<a X\xaa=\"1\"/>", "attribute name \"X\xc2\xaa\" of element \"a\""},
        {latin1 + "<a\xba/>", "element name \"a\xc2\xba\""},
        {latin1 + "<r><p x=\"1\"/><p x=\"2\"><q\xb5 y=\"3\"/></p></r>", "element name \"q\xc2\xb5\""},
        {latin1 + "<r><p b=\"2\" \xba=\"1\">text</p></r>", "attribute name \"\xc2\xba\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Document document;
        document.create("old");
        EXPECT_FALSE(document.loadFromMemory(c.text));
        EXPECT_EQ(document.getRoot(), nullptr);
        EXPECT_NE(document.lastError().find(c.found), std::string::npos) << document.lastError();
        EXPECT_NE(document.lastError().find("line 1"), std::string::npos) << document.lastError();

        document.create("old");
        EXPECT_FALSE(document.load(TZkStringUTF8(folder.Write("latin1.xml", c.text))));
        EXPECT_EQ(document.getRoot(), nullptr);
        EXPECT_NE(document.lastError().find(c.found), std::string::npos) << document.lastError();
    }
}

TEST_F(XMLTest, LegalNamesBeyondASCIIRoundTrip)
{
    struct Case
    {
        std::string text;
        std::string rootName;
        std::string attributeName;
        std::string childName;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><caf\xe9 "
         "\xe9t\xe9=\"\xe0\"><\xc6on/><\xc6on/></caf\xe9>",
         "caf\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\x86on"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><\xe6\xbc\xa2 "
         "\xce\xb1=\"v\"><\xd0\xb6/><\xd0\xb6/></\xe6\xbc\xa2>",
         "\xe6\xbc\xa2", "\xce\xb1", "\xd0\xb6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rootName);
        Document document;
        ASSERT_TRUE(document.loadFromMemory(c.text)) << document.lastError();
        EXPECT_EQ(document.getRoot()->name, c.rootName);
        EXPECT_TRUE(document.getRoot()->attributes.has(c.attributeName));
        ASSERT_EQ(document.getRoot()->children.size(), 2u);
        EXPECT_EQ(document.getRoot()->children.at(1)->name, c.childName);

        std::string path = folder / "names.xml";
        ASSERT_TRUE(document.save(TZkStringUTF8(path))) << document.lastError();
        Document again;
        ASSERT_TRUE(again.load(TZkStringUTF8(path))) << again.lastError();
        EXPECT_EQ(again.getRoot()->name, c.rootName);
        EXPECT_EQ(again.getRoot()->attributes.getMap(), document.getRoot()->attributes.getMap());
        EXPECT_EQ(Written(again), ReadWhole(path));
    }
}

TEST_F(XMLTest, NestingIsBoundedAtLoad)
{
    const size_t limit = Document::kMaxDepth;
    for (size_t depth : {size_t(1), limit - 1, limit})
    {
        SCOPED_TRACE(depth);
        Document document;
        ASSERT_TRUE(document.loadFromMemory(Nested(depth, "deep"))) << document.lastError();
        EXPECT_EQ(Levels(document.getRoot()), depth);
        const Node* innermost = document.getRoot();
        while (!innermost->children.empty())
            innermost = innermost->children.at(0);
        EXPECT_EQ(innermost->value, "deep");

        // What loads saves and loads again to the same text.
        std::string path = folder / "nested.xml";
        ASSERT_TRUE(document.save(TZkStringUTF8(path))) << document.lastError();
        Document again;
        ASSERT_TRUE(again.load(TZkStringUTF8(path))) << again.lastError();
        EXPECT_EQ(Written(again), ReadWhole(path));
    }

    // One level more, and a 2 MB file of 300,000 levels, fail clearly and
    // leave no tree; the document reads a good file afterwards.
    for (size_t depth : {limit + 1, size_t(300000)})
    {
        SCOPED_TRACE(depth);
        std::string text = Nested(depth);
        Document document;
        document.create("old");
        EXPECT_FALSE(document.loadFromMemory(text));
        EXPECT_EQ(document.getRoot(), nullptr);
        EXPECT_NE(document.lastError().find("deeper than " + std::to_string(limit)), std::string::npos)
            << document.lastError();

        document.create("old");
        EXPECT_FALSE(document.load(TZkStringUTF8(folder.Write("deep.xml", text))));
        EXPECT_EQ(document.getRoot(), nullptr);
        EXPECT_NE(document.lastError().find("deeper than"), std::string::npos) << document.lastError();
        EXPECT_NE(document.lastError().find("line 1, column " + std::to_string(limit * 3)), std::string::npos)
            << document.lastError();

        ASSERT_TRUE(document.loadFromMemory("<a><b/></a>")) << document.lastError();
        EXPECT_TRUE(document.lastError().empty());
        EXPECT_EQ(document.getRoot()->children.size(), 1u);
    }

    // Deep in one branch after ordinary siblings: still no partial tree.
    Document document;
    EXPECT_FALSE(document.loadFromMemory("<r><a/><b>x</b>" + Nested(limit) + "</r>"));
    EXPECT_EQ(document.getRoot(), nullptr);
}

TEST_F(XMLTest, IndentationStopsGrowingAtTheCap)
{
    const size_t levels = Node::kMaxIndent + 3;
    Document document;
    Node* node = document.create("e");
    for (size_t i = 1; i < levels; ++i)
        node = node->children.create("e");
    node->value = "v";

    std::string expected = kDeclaration;
    for (size_t i = 0; i < levels; ++i)
        expected += "\n" + std::string(std::min(i, Node::kMaxIndent), '\t') + "<e>";
    expected += "v</e>";
    for (size_t i = levels - 1; i-- > 0;)
        expected += "\n" + std::string(std::min(i, Node::kMaxIndent), '\t') + "</e>";
    std::string written = Written(document);
    EXPECT_EQ(written, expected);

    Document again;
    ASSERT_TRUE(again.loadFromMemory(written)) << again.lastError();
    EXPECT_EQ(Levels(again.getRoot()), levels);
    EXPECT_EQ(Written(again), written);
}

TEST_F(XMLTest, ATreeOfAnyDepthIsWrittenAndDestroyedWithoutRecursion)
{
    // Far deeper than the call stack could follow, under the sanitizers.
    const size_t levels = 100000;
    auto chain = [](Node* top)
    {
        for (size_t i = 1; i < levels; ++i)
            top = top->children.create("n");
    };
    {
        Document document;
        chain(document.create("n"));
        std::string text;
        ASSERT_TRUE(document.saveToMemory(text)) << document.lastError();
        // Linear: two lines a level at most, each of at most kMaxIndent tabs.
        EXPECT_LT(text.size(), levels * 2 * (Node::kMaxIndent + 8));
        EXPECT_EQ(text.compare(0, kDeclaration.size() + 9, kDeclaration + "\n<n>\n\t<n>"), 0);
        EXPECT_NE(text.find("\n" + std::string(Node::kMaxIndent, '\t') + "<n />"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 5), "\n</n>");

        std::string path = folder / "deep.xml";
        ASSERT_TRUE(document.save(TZkStringUTF8(path))) << document.lastError();
        EXPECT_EQ(ReadWhole(path), text);
        // Too deep to read back: refused, not crashed on.
        Document again;
        EXPECT_FALSE(again.load(TZkStringUTF8(path)));
        EXPECT_EQ(again.getRoot(), nullptr);

        // Destroyed by the document here.
    }
    {
        Document document;
        Node* root = document.create("r");
        chain(root->children.create("n"));
        std::ostringstream out;
        EXPECT_TRUE(root->children.write(out, 0));
        EXPECT_TRUE(root->children.remove("n", "", ""));
        EXPECT_TRUE(root->children.empty());
        chain(root->children.create("n"));
        root->children.cleanup();
        EXPECT_TRUE(root->children.empty());
    }
    {
        Node standalone("n");
        chain(&standalone);
    }
}
