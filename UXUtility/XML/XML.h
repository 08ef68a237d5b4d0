// The program's small XML tree: presets, workspaces, palettes, menus, string
// files and settings files are read into it or written from it.
//
// Every name, value and text is a std::string in UTF-8, as expat delivers it.
// A document owns its root, a node its attributes and children; destroying a
// node destroys its whole subtree. One thread at a time.
//
// The writer has one fixed layout, which the files depend on:
//   <?xml version="1.0" encoding="utf-8"?>
//   <root a="1">
//   	<child>text</child>
//   	<empty />
//   </root>
// one tab per level, attributes in name order, values and attribute values
// escaped, names written as they are, and no line feed after the last tag.
// A carriage return is written as &#13; (expat would read a literal one as a
// line feed), and tab, line feed and carriage return in an attribute value
// as &#9; &#10; &#13; (a literal one would be read as a space).
//
// Indentation stops growing at Node::kMaxIndent tabs: deeper lines get that
// many, so a save stays linear in the size of the tree however deep it is.
// The white space between elements is dropped on reading, so the tree read
// back is the same; only the layout of levels that deep differs.
//
// A tree is written only when an XML reader can read it back: every name is
// an XML name, and every value and attribute value is UTF-8 made of
// characters XML 1.0 can hold (no control characters other than tab, line
// feed and carriage return, no U+FFFE or U+FFFF). Otherwise nothing is
// written and the writer fails.
//
// Reading: a value collects all text between its tags (child elements
// included), then loses every line feed and tab; spaces and carriage returns
// stay. Elements nested deeper than Document::kMaxDepth levels fail the load.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "DataBinding/Conversion/WString.h"
#include "ZkCore/TZkStringUTF8.h"

#include <expat.h>

#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Utility::XML
{

class Node;

// Parses the file at path with the given handlers. The parser may be null
// (one is made and freed here); a parser passed in keeps the handlers and
// user data installed here and is never freed. False when the file does not
// exist or can't be read, when no parser can be made, or when expat rejects
// the bytes (a truncated file included); error then holds expat's message
// with the line and column, or what else went wrong.
bool parseXML(XML_Parser parser, const TZkStringUTF8& path, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData,
              std::string* error = nullptr);
// The same over text in memory. The text is parsed as a whole, so an element
// left open at its end is an error too.
bool parseXML(XML_Parser parser, const std::string& text, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData,
              std::string* error = nullptr);

// Escapes or unescapes & < > ' " (in that order).
std::string toSafeXML(std::string text);
std::string fromSafeXML(std::string text);

// True when the text is UTF-8 made only of characters XML 1.0 can hold, so a
// value or attribute value holding it can be written and read back.
bool isWritableText(const std::string& text);
// True when the text can be written as an element or attribute name.
bool isWritableName(const std::string& name);

class NodeAttributes
{
public:
    // The value, or one shared empty string when the attribute is absent.
    const std::string& operator[](const std::string& name) const;
    void set(const std::string& name, const std::string& value);
    bool has(const std::string& name) const { return mValues.count(name) != 0; }
    // By byte-wise name order, the order they are written in.
    const std::map<std::string, std::string>& getMap() const { return mValues; }
    // For each attribute: a space, name="escaped value".
    void write(std::ostream& out) const;

    // Walks expat's null-terminated array of alternating names and values;
    // counts the pairs with a value and, when map is not null, inserts them
    // (a repeated name keeps its first value). Returns the count.
    static int getAttributes(const XML_Char** attributes, std::map<std::string, std::string>* map);
    static int getAttributes(const XML_Char** attributes, std::map<std::wstring, std::wstring>* map);

private:
    std::map<std::string, std::string> mValues;
};

// A node's children in document order, owned. Names and attribute values
// compare byte for byte; a missing attribute counts as an empty value.
//
// first/next/firstOf/nextOf/getNth share one cursor. It starts at the end;
// next and nextOf at the end start over as first and firstOf. Removing
// children puts it back at the end; appending leaves it where it was.
class NodeChildren
{
public:
    explicit NodeChildren(Node* owner) : mOwner(owner) {}
    ~NodeChildren();
    NodeChildren(const NodeChildren&) = delete;
    NodeChildren& operator=(const NodeChildren&) = delete;

    // The first child with that name whose attribute has that value; with
    // create, a new child carrying just that attribute when there is none.
    Node* get(const std::string& name, const std::string& attributeName, const std::string& attributeValue,
              bool create);
    size_t count(const std::string& name) const;
    Node* first();
    Node* next();
    Node* firstOf(const std::string& name);
    Node* nextOf(const std::string& name);
    // The n-th child (from 0) among those with that name.
    Node* getNth(const std::string& name, size_t n);
    // The attribute of each child with that name, in order, as wide text.
    std::vector<DataBinding::WString> getAll(const std::string& name, const std::string& attributeName) const;
    // Each child's name to its value; of equal names the last one stays.
    std::map<std::string, std::string> getAll() const;
    std::vector<std::string> getAll_string(const std::string& name, const std::string& attributeName) const;

    // Takes ownership and appends.
    void insert(Node* node);
    Node* create(const std::string& name);
    // Destroys the child that get would find; true when there was one.
    bool remove(const std::string& name, const std::string& attributeName, const std::string& attributeValue);
    void cleanup();

    size_t size() const { return mItems.size(); }
    bool empty() const { return mItems.empty(); }
    Node* at(size_t index) const { return index < mItems.size() ? mItems[index] : nullptr; }

    // Each child's write at that depth; writes nothing and returns false
    // when any of them can't be written.
    bool write(std::ostream& out, int depth) const;

private:
    static constexpr size_t kEnd = static_cast<size_t>(-1);

    Node* Find(const std::string& name, const std::string& attributeName,
               const std::string& attributeValue) const;
    Node* Step(size_t from, const std::string* name);

    Node* mOwner;
    std::vector<Node*> mItems;
    size_t mCursor = kEnd;
};

class Node
{
public:
    Node() : children(this) {}
    explicit Node(const std::string& nodeName) : name(nodeName), children(this) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The most tabs a line is indented by.
    static constexpr size_t kMaxIndent = 64;

    // Line feed, depth tabs, the element and its subtree. Writes nothing and
    // returns false when the subtree holds a name or text that XML can't
    // hold (see above). Neither this nor destruction recurses, so a tree of
    // any depth can be written and destroyed.
    bool write(std::ostream& out, int depth) const;

    // The value's preference text form, in UTF-8 (a bool gives "1" or "0";
    // a pointer, such as a field's formatter, the empty text).
    template <class T> void setValue(const T& newValue) { value = w_to_utf8(HlvPref::ToString<T>(newValue)); }
    // The value read back by the preference form of T; text that form can't
    // read throws HlvPref::Detail::BadConversion. A pointer reads as null.
    template <class T> T getValue() const { return HlvPref::FromString<T>(utf8_to_w(value)); }
    template <class T> void getValue(T& out) const { out = getValue<T>(); }

    // Escapes (true) or unescapes the five special characters in place.
    static void processXMLString(std::string& text, bool escape);

    std::string name;
    std::string value;
    NodeAttributes attributes;
    NodeChildren children;
    // Not owning; null for a root and a node not yet placed in a tree.
    Node* parent = nullptr;
};

class Document
{
public:
    // The deepest nesting a load accepts, the root being level 1: far beyond
    // any file the program writes, and low enough that a caller may walk the
    // tree recursively.
    static constexpr size_t kMaxDepth = 1000;

    Document() = default;
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Null before create or a load, and after a failed load.
    Node* getRoot() const { return mRoot; }

    // Replaces any tree by a new root of that name.
    Node* create(const std::string& name);
    // Replace any tree by the one read; on failure (text expat rejects,
    // elements nested deeper than kMaxDepth, an element or attribute name
    // the writer would refuse) the document is left without a
    // root (never with part of a tree) and false is returned.
    bool load(const TZkStringUTF8& path);
    bool loadFromMemory(const std::string& text);
    // Writes the declaration and the tree so that the file holds either its
    // old contents or the complete new ones: the old file stays as it was
    // when anything fails. False without a root or with a tree that can't be
    // written (nothing is written then), or when the file could not be
    // written.
    bool save(const TZkStringUTF8& path) const;
    // The declaration and the tree; false, with text left as it was, without
    // a root or with a tree that can't be written.
    bool saveToMemory(std::string& text) const;

    // What went wrong in the last load, loadFromMemory, save or
    // saveToMemory; empty after one that succeeded.
    const std::string& lastError() const { return mLastError; }

    // expat handlers; the user data is the document.
    static void XMLCALL XMLTagStart(void* userData, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL XMLTagEnd(void* userData, const XML_Char* name);
    static void XMLCALL XMLText(void* userData, const XML_Char* text, int length);

private:
    void Clear();
    bool Parse(const TZkStringUTF8* path, const std::string* text);
    // Fails the load with that reason (the first one given stays) and stops
    // the parser when it is the document's own.
    void Refuse(const std::string& reason);
    // Whether the writer would take the name read.
    bool IsGoodName(const std::string& name);

    Node* mRoot = nullptr;
    // While parsing: the element being read (null otherwise), the parser
    // when the document made it, the number of elements open, whether the
    // load was refused (elements deeper than kMaxDepth, a name the writer
    // refuses), and the names beyond ASCII found writable so far.
    Node* mOpen = nullptr;
    XML_Parser mParser = nullptr;
    size_t mDepth = 0;
    bool mRefused = false;
    std::set<std::string> mGoodNames;
    mutable std::string mLastError;
};

} // namespace Halvane::Tavrin::Utility::XML
