#include "XML.h"

#include "Platform/Files/PosixFile.h"
#include "Platform/Ostrand/AppServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

namespace Halvane::Tavrin::Utility::XML
{
namespace
{
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
const size_t kReadSize = 1024;

// The pairs in the order both directions take them: '&' first, so no entity
// is escaped twice.
const std::pair<char, const char*> kEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"},
};

std::string ExpatError(XML_Parser parser)
{
    std::ostringstream message;
    message << XML_ErrorString(XML_GetErrorCode(parser)) << " at line " << XML_GetCurrentLineNumber(parser)
            << ", column " << XML_GetCurrentColumnNumber(parser);
    return message.str();
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Makes a parser when the caller gave none and frees only that one.
class ParserHolder
{
public:
    explicit ParserHolder(XML_Parser given)
        : mParser(given ? given : XML_ParserCreate(nullptr)), mOwned(!given)
    {
    }
    ~ParserHolder()
    {
        if (mOwned && mParser)
            XML_ParserFree(mParser);
    }
    ParserHolder(const ParserHolder&) = delete;
    ParserHolder& operator=(const ParserHolder&) = delete;
    XML_Parser get() const { return mParser; }

private:
    XML_Parser mParser;
    bool mOwned;
};

void Install(XML_Parser parser, XML_StartElementHandler startHandler, XML_EndElementHandler endHandler,
             XML_CharacterDataHandler textHandler, void* userData)
{
    XML_SetElementHandler(parser, startHandler, endHandler);
    XML_SetCharacterDataHandler(parser, textHandler);
    XML_SetUserData(parser, userData);
}

bool FileSystemPath(const TZkStringUTF8& path, std::string& out)
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (!path.ToFileSystemUTF8(buffer.data(), buffer.size()))
        return false;
    out = buffer.data();
    return !out.empty();
}

class FileCloser
{
public:
    explicit FileCloser(std::FILE* file) : mFile(file) {}
    ~FileCloser()
    {
        if (mFile)
            std::fclose(mFile);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* mFile;
};

bool Matches(const Node* node, const std::string& name, const std::string& attributeName,
             const std::string& attributeValue)
{
    return node->name == name && node->attributes[attributeName] == attributeValue;
}

// Decodes the UTF-8 sequence at pos and steps past it; false for bytes that
// are not UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF).
bool NextCharacter(const std::string& text, size_t& pos, char32_t& character)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length;
    char32_t smallest;
    if (lead < 0x80)
    {
        character = lead;
        ++pos;
        return true;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        character = lead & 0x1F;
        smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        character = lead & 0x0F;
        smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        character = lead & 0x07;
        smallest = 0x10000;
    }
    else
        return false;
    if (text.size() - pos < length)
        return false;
    for (size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        character = (character << 6) | (next & 0x3F);
    }
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    pos += length;
    return true;
}

// XML 1.0 Char: tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD, U+10000-U+10FFFF.
bool IsXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsASCIINameCharacter(char c, bool first)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':')
        return true;
    return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

// Names outside ASCII are asked of expat once per write.
class NameChecker
{
public:
    bool operator()(const std::string& name)
    {
        if (mGood.count(name))
            return true;
        if (!isWritableName(name))
            return false;
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            mGood.insert(name);
        return true;
    }

private:
    std::set<std::string> mGood;
};

// Empty when the subtree can be written and read back; else what can't.
// Walks with a stack of its own, so any depth is fine.
std::string FindUnwritable(const Node& top)
{
    const char kNotText[] = " holds a character XML 1.0 can't hold or bytes that are not UTF-8";
    NameChecker nameIsGood;
    std::vector<const Node*> pending{&top};
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        if (!nameIsGood(node->name))
            return node->parent && isWritableName(node->parent->name)
                       ? "a child of element \"" + node->parent->name +
                             "\" has a name that is not an XML name"
                       : std::string("an element name is not an XML name");
        for (const auto& [name, value] : node->attributes.getMap())
        {
            if (!nameIsGood(name))
                return "an attribute name of element \"" + node->name + "\" is not an XML name";
            if (!isWritableText(value))
                return "the attribute \"" + name + "\" of element \"" + node->name + "\"" + kNotText;
        }
        if (!isWritableText(node->value))
            return "the text of element \"" + node->name + "\"" + kNotText;
        for (size_t i = node->children.size(); i-- > 0;)
            pending.push_back(node->children.at(i));
    }
    return std::string();
}

// The entity or character reference a character is written as, or null.
// Expat reads a literal carriage return as a line feed, and tab, line feed
// and carriage return in an attribute value as spaces; references keep them.
const char* EscapeOf(char c, bool attribute)
{
    for (const auto& [character, entity] : kEntities)
        if (c == character)
            return entity;
    if (c == '\r')
        return "&#13;";
    if (attribute && c == '\t')
        return "&#9;";
    if (attribute && c == '\n')
        return "&#10;";
    return nullptr;
}

void WriteEscaped(std::ostream& out, const std::string& text, bool attribute)
{
    size_t done = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (const char* escaped = EscapeOf(text[i], attribute))
        {
            out.write(text.data() + done, static_cast<std::streamsize>(i - done));
            out << escaped;
            done = i + 1;
        }
    }
    out.write(text.data() + done, static_cast<std::streamsize>(text.size() - done));
}

// A line feed and the indentation of that level (at most kMaxIndent tabs).
void WriteLine(std::ostream& out, size_t level)
{
    static const std::string kTabs(Node::kMaxIndent, '\t');
    out << '\n';
    out.write(kTabs.data(), static_cast<std::streamsize>(std::min(level, Node::kMaxIndent)));
}

// The start tag, attributes and value; the whole element when it has no
// children.
void WriteOpening(std::ostream& out, const Node& node, size_t level)
{
    WriteLine(out, level);
    out << '<' << node.name;
    for (const auto& [name, value] : node.attributes.getMap())
    {
        out << ' ' << name << "=\"";
        WriteEscaped(out, value, true);
        out << '"';
    }
    if (node.children.empty() && node.value.empty())
    {
        out << " />";
        return;
    }
    out << '>';
    WriteEscaped(out, node.value, false);
    if (node.children.empty())
        out << "</" << node.name << '>';
}

// The element and its subtree in the fixed layout, with a stack of its own
// so that no depth overflows the call stack. Checked by FindUnwritable first.
void WriteTree(std::ostream& out, const Node& top, int depth)
{
    struct Open
    {
        const Node* node;
        size_t next;
    };
    const size_t base = depth > 0 ? static_cast<size_t>(depth) : 0;
    WriteOpening(out, top, base);
    if (top.children.empty())
        return;
    std::vector<Open> open{{&top, 0}};
    while (!open.empty())
    {
        // The level of the children of the innermost open element.
        const size_t level = base + open.size();
        Open& innermost = open.back();
        if (innermost.next < innermost.node->children.size())
        {
            const Node* child = innermost.node->children.at(innermost.next++);
            WriteOpening(out, *child, level);
            if (!child->children.empty())
                open.push_back({child, 0});
            continue;
        }
        WriteLine(out, level - 1);
        out << "</" << innermost.node->name << '>';
        open.pop_back();
    }
}
} // namespace

bool parseXML(XML_Parser given, const TZkStringUTF8& path, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData,
              std::string* error)
{
    ParserHolder parser(given);
    if (!parser.get())
    {
        SetError(error, "no XML parser could be made");
        return false;
    }
    if (!_AppServices()->FileExists(path))
    {
        SetError(error, "the file does not exist");
        return false;
    }
    std::string fileName;
    if (!FileSystemPath(path, fileName))
    {
        SetError(error, "the path can't name a file");
        return false;
    }
    // Only a regular file is read: a FIFO would hold the open for ever and a
    // device can read without end.
    bool notRegular = false;
    int descriptor = Platform::OpenRegularFile(fileName, O_RDONLY, notRegular);
    std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
    if (!file)
    {
        if (descriptor >= 0)
            close(descriptor);
        SetError(error, notRegular ? "the path names no regular file" : "the file can't be opened");
        return false;
    }
    FileCloser closer(file);
    Install(parser.get(), startHandler, endHandler, textHandler, userData);

    // The last call is marked final, so a file that ends inside an element is
    // an error rather than a part of a tree. An empty file makes one final
    // call with no bytes, which expat rejects (no element).
    for (;;)
    {
        void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(kReadSize));
        if (!buffer)
        {
            SetError(error, ExpatError(parser.get()));
            return false;
        }
        size_t count = std::fread(buffer, 1, kReadSize, file);
        if (std::ferror(file))
        {
            SetError(error, "the file can't be read");
            return false;
        }
        bool last = count < kReadSize;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(count), last) != XML_STATUS_OK)
        {
            SetError(error, ExpatError(parser.get()));
            return false;
        }
        if (last)
            break;
    }
    return true;
}

bool parseXML(XML_Parser given, const std::string& text, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData,
              std::string* error)
{
    ParserHolder parser(given);
    if (!parser.get())
    {
        SetError(error, "no XML parser could be made");
        return false;
    }
    if (text.size() > static_cast<size_t>(INT_MAX))
    {
        SetError(error, "the text is too long to parse");
        return false;
    }
    Install(parser.get(), startHandler, endHandler, textHandler, userData);
    int length = static_cast<int>(text.size());
    void* buffer = XML_GetBuffer(parser.get(), length > 0 ? length : 1);
    if (!buffer)
    {
        SetError(error, ExpatError(parser.get()));
        return false;
    }
    if (length > 0)
        std::memcpy(buffer, text.data(), text.size());
    // Final: text that stops inside an element is rejected, not half read.
    if (XML_ParseBuffer(parser.get(), length, 1) != XML_STATUS_OK)
    {
        SetError(error, ExpatError(parser.get()));
        return false;
    }
    return true;
}

std::string toSafeXML(std::string text)
{
    Node::processXMLString(text, true);
    return text;
}

std::string fromSafeXML(std::string text)
{
    Node::processXMLString(text, false);
    return text;
}

bool isWritableText(const std::string& text)
{
    char32_t character;
    for (size_t pos = 0; pos < text.size();)
        if (!NextCharacter(text, pos, character) || !IsXMLCharacter(character))
            return false;
    return true;
}

bool isWritableName(const std::string& name)
{
    if (name.empty() || name.size() > static_cast<size_t>(INT_MAX) - 3)
        return false;
    bool ascii = true;
    for (size_t i = 0; i < name.size(); ++i)
    {
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            ascii = false;
        else if (!IsASCIINameCharacter(name[i], i == 0))
            return false;
    }
    if (ascii)
        return true;
    if (!isWritableText(name))
        return false;
    // Which letters beyond ASCII a name may hold is expat's own table (it
    // takes no name characters beyond U+FFFF, for one): ask it. Every ASCII
    // byte is a name character, so the probe can only be one empty element.
    ParserHolder parser(nullptr);
    if (!parser.get())
        return false;
    const std::string probe = "<" + name + "/>";
    return XML_Parse(parser.get(), probe.data(), static_cast<int>(probe.size()), 1) == XML_STATUS_OK;
}

// ---------------------------------------------------------------------------
// NodeAttributes

const std::string& NodeAttributes::operator[](const std::string& name) const
{
    static const std::string kEmpty;
    auto it = mValues.find(name);
    return it == mValues.end() ? kEmpty : it->second;
}

void NodeAttributes::set(const std::string& name, const std::string& value)
{
    mValues[name] = value;
}

void NodeAttributes::write(std::ostream& out) const
{
    for (const auto& [name, value] : mValues)
    {
        out << ' ' << name << "=\"";
        WriteEscaped(out, value, true);
        out << '"';
    }
}

namespace
{
// Counts expat's name/value pairs (a name without a value is passed over)
// and, given a map, adds each through convert.
template <class Map, class Convert>
int CollectAttributes(const XML_Char** attributes, Map* map, Convert convert)
{
    int count = 0;
    if (!attributes)
        return 0;
    for (const XML_Char** pair = attributes; pair[0]; pair += 2)
    {
        if (!pair[1])
            continue;
        ++count;
        if (map)
            map->emplace(convert(pair[0]), convert(pair[1]));
    }
    return count;
}
} // namespace

int NodeAttributes::getAttributes(const XML_Char** attributes, std::map<std::string, std::string>* map)
{
    return CollectAttributes(attributes, map, [](const XML_Char* text) { return std::string(text); });
}

int NodeAttributes::getAttributes(const XML_Char** attributes, std::map<std::wstring, std::wstring>* map)
{
    return CollectAttributes(attributes, map, [](const XML_Char* text) { return utf8_to_w(text); });
}

// ---------------------------------------------------------------------------
// NodeChildren

NodeChildren::~NodeChildren()
{
    cleanup();
}

Node* NodeChildren::Find(const std::string& name, const std::string& attributeName,
                         const std::string& attributeValue) const
{
    for (Node* child : mItems)
        if (Matches(child, name, attributeName, attributeValue))
            return child;
    return nullptr;
}

Node* NodeChildren::get(const std::string& name, const std::string& attributeName,
                        const std::string& attributeValue, bool create)
{
    if (Node* found = Find(name, attributeName, attributeValue))
        return found;
    if (!create)
        return nullptr;
    Node* child = this->create(name);
    child->attributes.set(attributeName, attributeValue);
    return child;
}

size_t NodeChildren::count(const std::string& name) const
{
    size_t n = 0;
    for (const Node* child : mItems)
        if (child->name == name)
            ++n;
    return n;
}

// The first child at or after from (with that name, when given); the cursor
// moves to it, or to the end when there is none.
Node* NodeChildren::Step(size_t from, const std::string* name)
{
    for (size_t i = from; i < mItems.size(); ++i)
    {
        if (!name || mItems[i]->name == *name)
        {
            mCursor = i;
            return mItems[i];
        }
    }
    mCursor = kEnd;
    return nullptr;
}

Node* NodeChildren::first()
{
    return Step(0, nullptr);
}

Node* NodeChildren::next()
{
    if (mCursor >= mItems.size())
        return first();
    return Step(mCursor + 1, nullptr);
}

Node* NodeChildren::firstOf(const std::string& name)
{
    return Step(0, &name);
}

Node* NodeChildren::nextOf(const std::string& name)
{
    if (mCursor >= mItems.size())
        return firstOf(name);
    return Step(mCursor + 1, &name);
}

Node* NodeChildren::getNth(const std::string& name, size_t n)
{
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        if (mItems[i]->name != name)
            continue;
        if (n == 0)
        {
            mCursor = i;
            return mItems[i];
        }
        --n;
    }
    mCursor = kEnd;
    return nullptr;
}

std::vector<DataBinding::WString> NodeChildren::getAll(const std::string& name,
                                                       const std::string& attributeName) const
{
    std::vector<DataBinding::WString> values;
    for (const std::string& value : getAll_string(name, attributeName))
        values.emplace_back(utf8_to_w(value));
    return values;
}

std::map<std::string, std::string> NodeChildren::getAll() const
{
    std::map<std::string, std::string> values;
    for (const Node* child : mItems)
        values[child->name] = child->value;
    return values;
}

std::vector<std::string> NodeChildren::getAll_string(const std::string& name,
                                                     const std::string& attributeName) const
{
    std::vector<std::string> values;
    for (const Node* child : mItems)
        if (child->name == name)
            values.push_back(child->attributes[attributeName]);
    return values;
}

void NodeChildren::insert(Node* node)
{
    if (!node)
        return;
    node->parent = mOwner;
    mItems.push_back(node);
}

Node* NodeChildren::create(const std::string& name)
{
    Node* node = new Node(name);
    insert(node);
    return node;
}

bool NodeChildren::remove(const std::string& name, const std::string& attributeName,
                          const std::string& attributeValue)
{
    for (auto it = mItems.begin(); it != mItems.end(); ++it)
    {
        if (!Matches(*it, name, attributeName, attributeValue))
            continue;
        delete *it;
        mItems.erase(it);
        mCursor = kEnd;
        return true;
    }
    return false;
}

void NodeChildren::cleanup()
{
    // Each node's children are taken from it before it is deleted, so no
    // destructor finds children of its own: no recursion at any depth.
    std::vector<Node*> pending;
    pending.swap(mItems);
    mCursor = kEnd;
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        std::vector<Node*>& items = node->children.mItems;
        pending.insert(pending.end(), items.begin(), items.end());
        items.clear();
        delete node;
    }
}

bool NodeChildren::write(std::ostream& out, int depth) const
{
    for (const Node* child : mItems)
        if (!FindUnwritable(*child).empty())
            return false;
    for (const Node* child : mItems)
        WriteTree(out, *child, depth);
    return true;
}

// ---------------------------------------------------------------------------
// Node

bool Node::write(std::ostream& out, int depth) const
{
    if (!FindUnwritable(*this).empty())
        return false;
    WriteTree(out, *this, depth);
    return true;
}

void Node::processXMLString(std::string& text, bool escape)
{
    for (const auto& [character, entity] : kEntities)
    {
        const std::string plain(1, character);
        const std::string coded(entity);
        const std::string& from = escape ? plain : coded;
        const std::string& to = escape ? coded : plain;
        // Resume after each replacement, so inserted text is never searched.
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
    }
}

// ---------------------------------------------------------------------------
// Document

Document::~Document()
{
    Clear();
}

void Document::Clear()
{
    delete mRoot;
    mRoot = nullptr;
    mOpen = nullptr;
}

Node* Document::create(const std::string& name)
{
    Clear();
    mRoot = new Node(name);
    return mRoot;
}

// Reads the file at path, or else the text. The parser is the document's
// own, so that a handler can stop it; a failed parse leaves no half-built
// tree behind.
bool Document::Parse(const TZkStringUTF8* path, const std::string* text)
{
    Clear();
    mLastError.clear();
    mDepth = 0;
    mRefused = false;
    mGoodNames.clear();
    ParserHolder parser(nullptr);
    if (!parser.get())
    {
        mLastError = "no XML parser could be made";
        return false;
    }
    mParser = parser.get();
    std::string error;
    bool parsed = path ? parseXML(mParser, *path, XMLTagStart, XMLTagEnd, XMLText, this, &error)
                       : parseXML(mParser, *text, XMLTagStart, XMLTagEnd, XMLText, this, &error);
    mParser = nullptr;
    mOpen = nullptr;
    mGoodNames.clear();
    // The handler that stopped the parse has said why; expat would only say
    // that it was stopped.
    if (!mRefused)
        mLastError = error;
    if (!parsed || mRefused)
    {
        Clear();
        return false;
    }
    return true;
}

bool Document::load(const TZkStringUTF8& path)
{
    return Parse(&path, nullptr);
}

bool Document::loadFromMemory(const std::string& text)
{
    return Parse(nullptr, &text);
}

bool Document::saveToMemory(std::string& text) const
{
    mLastError.clear();
    if (!mRoot)
    {
        mLastError = "the document is empty";
        return false;
    }
    std::string problem = FindUnwritable(*mRoot);
    if (!problem.empty())
    {
        mLastError = "the document can't be written: " + problem;
        return false;
    }
    std::ostringstream out;
    out << kDeclaration;
    WriteTree(out, *mRoot, 0);
    text = out.str();
    return true;
}

bool Document::save(const TZkStringUTF8& path) const
{
    mLastError.clear();
    if (!mRoot)
    {
        mLastError = "the document is empty";
        return false;
    }
    std::string fileName;
    if (!FileSystemPath(path, fileName))
    {
        mLastError = "the path can't name a file";
        return false;
    }
    std::string text;
    if (!saveToMemory(text))
        return false;
    OSErr result = Platform::ReplaceFileContents(fileName, text.data(), text.size());
    if (result != noErr)
    {
        mLastError = "the file could not be written (error " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

void Document::Refuse(const std::string& reason)
{
    if (mRefused)
        return;
    mRefused = true;
    std::ostringstream message;
    message << reason;
    if (mParser)
    {
        message << " at line " << XML_GetCurrentLineNumber(mParser) << ", column "
                << XML_GetCurrentColumnNumber(mParser);
        XML_StopParser(mParser, XML_FALSE);
    }
    mLastError = message.str();
}

bool Document::IsGoodName(const std::string& name)
{
    if (mGoodNames.count(name))
        return true;
    if (!isWritableName(name))
        return false;
    // Only names beyond ASCII cost a parse to check; remember those.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        mGoodNames.insert(name);
    return true;
}

void XMLCALL Document::XMLTagStart(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto* document = static_cast<Document*>(userData);
    // Elements past the limit are counted, never made; the first one stops
    // the parse (when the parser is ours) and fails the load.
    if (document->mDepth++ >= kMaxDepth)
    {
        std::ostringstream reason;
        reason << "the elements nest deeper than " << kMaxDepth << " levels";
        document->Refuse(reason.str());
        return;
    }
    if (document->mRefused)
        return;
    // Expat reading another encoding (Latin-1 above all) takes some letters
    // as name characters that it refuses in UTF-8, the form the tree is
    // written in; such a tree could never be saved, so it is not read.
    if (!document->IsGoodName(name))
    {
        document->Refuse("the element name \"" + std::string(name) +
                         "\" can't be written back as an XML name");
        return;
    }
    for (const XML_Char** attribute = attributes; attribute && attribute[0] && attribute[1]; attribute += 2)
        if (!document->IsGoodName(attribute[0]))
        {
            document->Refuse("the attribute name \"" + std::string(attribute[0]) + "\" of element \"" + name +
                             "\" can't be written back as an XML name");
            return;
        }
    Node* node;
    if (!document->mRoot)
    {
        node = document->mRoot = new Node(name);
    }
    else if (document->mOpen)
    {
        node = document->mOpen->children.create(name);
    }
    else
    {
        // expat allows one root element only; nothing else can open here.
        return;
    }
    document->mOpen = node;
    std::map<std::string, std::string> values;
    NodeAttributes::getAttributes(attributes, &values);
    for (const auto& [attributeName, attributeValue] : values)
        node->attributes.set(attributeName, attributeValue);
}

void XMLCALL Document::XMLTagEnd(void* userData, const XML_Char*)
{
    auto* document = static_cast<Document*>(userData);
    if (document->mDepth == 0 || --document->mDepth >= kMaxDepth)
        return;
    Node* open = document->mOpen;
    if (!open)
        return;
    if (!open->value.empty())
    {
        std::string& value = open->value;
        size_t kept = 0;
        for (char c : value)
            if (c != '\n' && c != '\t')
                value[kept++] = c;
        value.resize(kept);
    }
    document->mOpen = open->parent;
}

void XMLCALL Document::XMLText(void* userData, const XML_Char* text, int length)
{
    auto* document = static_cast<Document*>(userData);
    if (document->mOpen && length > 0 && document->mDepth <= kMaxDepth)
        document->mOpen->value.append(text, static_cast<size_t>(length));
}

} // namespace Halvane::Tavrin::Utility::XML
