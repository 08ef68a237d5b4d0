// The XML tree read from text. Oracle: a document that loads is written out
// and read back to the same tree, and writing that gives the same text.
#include "FuzzSupport.h"

#include "UXUtility/XML.h"

#include <string>
#include <utility>
#include <vector>

using Halvane::Tavrin::Utility::XML::Document;
using Halvane::Tavrin::Utility::XML::Node;

namespace
{
// Walks both trees side by side without recursion; the path of the first
// difference, or empty when they are the same.
std::string FirstDifference(const Node* a, const Node* b)
{
    std::vector<std::pair<const Node*, const Node*>> pending{{a, b}};
    while (!pending.empty())
    {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (x->name != y->name)
            return "name \"" + x->name + "\" became \"" + y->name + "\"";
        if (x->value != y->value)
            return "value of <" + x->name + "> \"" + x->value + "\" became \"" + y->value + "\"";
        if (x->attributes.getMap() != y->attributes.getMap())
            return "attributes of <" + x->name + "> changed";
        if (x->children.size() != y->children.size())
            return "children of <" + x->name + "> changed in number";
        for (size_t i = 0; i < x->children.size(); ++i)
            pending.emplace_back(x->children.at(i), y->children.at(i));
    }
    return std::string();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Fuzz::InstallServices(), true);
    (void)ready;

    Document document;
    if (!document.loadFromMemory(std::string(reinterpret_cast<const char*>(data), size)))
    {
        if (document.getRoot())
            Fuzz::Fail("xml_document", "a failed load left a tree behind");
        if (document.lastError().empty())
            Fuzz::Fail("xml_document", "a failed load gave no reason");
        return 0;
    }
    if (!document.getRoot())
        Fuzz::Fail("xml_document", "a load that succeeded gave no root");

    // What was read is XML, so it can be written.
    std::string written;
    if (!document.saveToMemory(written))
        Fuzz::Fail("xml_document", "a document that loaded can't be written: " + document.lastError());
    Document again;
    if (!again.loadFromMemory(written))
        Fuzz::Fail("xml_document", "the written document does not load: " + again.lastError());
    std::string difference = FirstDifference(document.getRoot(), again.getRoot());
    if (!difference.empty())
        Fuzz::Fail("xml_document", "the tree read back differs: " + difference);
    std::string rewritten;
    if (!again.saveToMemory(rewritten) || rewritten != written)
        Fuzz::Fail("xml_document", "writing the tree read back gives other text");
    return 0;
}
