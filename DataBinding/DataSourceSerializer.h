// The user preferences files: one parsed XML document per file, loaded when
// first asked for, read and written in memory by the persisted data
// sources, and saved when the serializers are finalised.
//
// The value of the source named N is the text of the first child of the
// root named "datasource" whose attribute "name" is N (UTF-8, exact). Main
// thread only.
#pragma once

#include "UXUtility/XML/XML.h"

#include <map>
#include <vector>
#include <string>

namespace Halvane::Tavrin::DataBinding
{

class DataSourceSerializer
{
public:
    // The serializer of the file, made (and the file loaded) on first use.
    // An empty name is the default preferences file; any other name is a
    // full path, taken as it is.
    static DataSourceSerializer* Instance(std::wstring fileName);
    // An empty name becomes the default preferences path; empty still when
    // the application services can't give one.
    static void _InitFileName(std::wstring& fileName);
    // Whether the user preferences may be written; only a true answer is
    // kept, a false one is asked again next time.
    static bool Validate();
    // Destroys every serializer, each saving its file first; the next
    // Instance loads the file again.
    static void FinalizeInstances();
    // Saves every file, in path order; false when any could not be saved.
    static bool FlushAll();

    // Loads the file; a file that is missing or does not parse gives a new
    // document with the root "preferences". One that exists but does not
    // parse is kept beside it as kUnreadableSuffix before it can be
    // overwritten; when that copy can't be made, the file is never saved
    // over.
    explicit DataSourceSerializer(const std::wstring& fileName);
    DataSourceSerializer(const DataSourceSerializer&) = delete;
    DataSourceSerializer& operator=(const DataSourceSerializer&) = delete;
    // Saves, then frees the document.
    virtual ~DataSourceSerializer();

    // Saves the document to the file (replacing it whole or not at all).
    // False, with a log line, when the file could not be written or there
    // is no path.
    bool Flush();

    Utility::XML::Document& getDocument() { return m_document; }
    const std::wstring& getFileName() const { return m_fileName; }
    // The "datasource" element of the name (UTF-8) among the root's
    // children; with create, a new one appended when there is none.
    Utility::XML::Node* getElement(const std::string& name, bool create);

    // The named value as the text of its element, made when missing.
    template <class T> void Write(const wchar_t* name, const T& value)
    {
        if (Utility::XML::Node* element = getElement(w_to_utf8(name ? name : L""), true))
            element->setValue<T>(value);
    }
    // False, with value untouched, when the name has no element. Text that
    // does not read as a T throws BadConversion, value untouched.
    template <class T> bool Read(const wchar_t* name, T& value)
    {
        Utility::XML::Node* element = getElement(w_to_utf8(name ? name : L""), false);
        if (!element)
            return false;
        value = element->getValue<T>();
        return true;
    }
    // A string list keeps one "listElement" child per string.
    void Write(const wchar_t* name, const std::vector<WString>& list);
    // Appends the strings of the "listElement" children, in order.
    bool Read(const wchar_t* name, std::vector<WString>& list);

    static constexpr const char* kRootName = "preferences";
    static constexpr const char* kElementName = "datasource";
    static constexpr const char* kNameAttribute = "name";
    static constexpr const wchar_t* kUnreadableSuffix = L".unreadable";

private:
    static std::map<std::wstring, DataSourceSerializer*>& Instances();

    Utility::XML::Document m_document;
    std::wstring m_fileName;
    // False when the file could not be read and its copy failed: saving
    // would overwrite the only copy of the user's settings.
    bool m_fileKept = true;
    static bool m_valid;
};

} // namespace Halvane::Tavrin::DataBinding
