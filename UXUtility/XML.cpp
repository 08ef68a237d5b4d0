#include "XML.h"

#include "Platform/Files/PosixFile.h"
#include "Platform/Ostrand/AppServices.h"

#include <climits>
#include <cstdio>
#include <cstring>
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
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
    {
        SetError(error, "the file can't be opened");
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
        out << ' ' << name << "=\"" << toSafeXML(value) << '"';
}

int NodeAttributes::getAttributes(const XML_Char** attributes, std::map<std::string, std::string>* map)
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
            map->emplace(pair[0], pair[1]);
    }
    return count;
}

int NodeAttributes::getAttributes(const XML_Char** attributes, std::map<std::wstring, std::wstring>* map)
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
            map->emplace(utf8_to_w(pair[0]), utf8_to_w(pair[1]));
    }
    return count;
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
    for (const Node* child : mItems)
        if (child->name == name)
            values.emplace_back(utf8_to_w(child->attributes[attributeName]));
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
    for (Node* child : mItems)
        delete child;
    mItems.clear();
    mCursor = kEnd;
}

void NodeChildren::write(std::ostream& out, int depth) const
{
    for (const Node* child : mItems)
        child->write(out, depth);
}

// ---------------------------------------------------------------------------
// Node

void Node::write(std::ostream& out, int depth) const
{
    out << '\n' << std::string(static_cast<size_t>(depth), '\t') << '<' << name;
    attributes.write(out);
    if (children.empty() && value.empty())
    {
        out << " />";
        return;
    }
    out << '>' << toSafeXML(value);
    if (children.empty())
    {
        out << "</" << name << '>';
        return;
    }
    children.write(out, depth + 1);
    out << '\n' << std::string(static_cast<size_t>(depth), '\t') << "</" << name << '>';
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

// A failed parse leaves no half-built tree behind.
void Document::Finish(bool parsed)
{
    mOpen = nullptr;
    if (!parsed)
        Clear();
}

bool Document::load(const TZkStringUTF8& path)
{
    Clear();
    mLastError.clear();
    bool parsed = parseXML(nullptr, path, XMLTagStart, XMLTagEnd, XMLText, this, &mLastError);
    Finish(parsed);
    return parsed;
}

bool Document::loadFromMemory(const std::string& text)
{
    Clear();
    mLastError.clear();
    bool parsed = parseXML(nullptr, text, XMLTagStart, XMLTagEnd, XMLText, this, &mLastError);
    Finish(parsed);
    return parsed;
}

void Document::saveToMemory(std::string& text) const
{
    if (!mRoot)
        return;
    std::ostringstream out;
    out << kDeclaration;
    mRoot->write(out, 0);
    text = out.str();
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
    saveToMemory(text);
    OSErr result = Platform::ReplaceFileContents(fileName, text.data(), text.size());
    if (result != noErr)
    {
        mLastError = "the file could not be written (error " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

void XMLCALL Document::XMLTagStart(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto* document = static_cast<Document*>(userData);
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
    if (document->mOpen && length > 0)
        document->mOpen->value.append(text, static_cast<size_t>(length));
}

} // namespace Halvane::Tavrin::Utility::XML
