#include "DataSourceSerializer.h"

#include "Platform/Ostrand/AppServices.h"
#include "ZkCore/TZkStringUTF8.h"

#include <filesystem>
#include <system_error>

namespace Halvane::Tavrin::DataBinding
{
using Framework::IContentServices;

bool DataSourceSerializer::m_valid = false;

std::map<std::wstring, DataSourceSerializer*>& DataSourceSerializer::Instances()
{
    // Never destroyed: sources destroyed at exit may still ask for it.
    static auto* instances = new std::map<std::wstring, DataSourceSerializer*>;
    return *instances;
}

DataSourceSerializer* DataSourceSerializer::Instance(std::wstring fileName)
{
    _InitFileName(fileName);
    auto& instances = Instances();
    auto found = instances.find(fileName);
    if (found != instances.end())
        return found->second;
    auto* serializer = new DataSourceSerializer(fileName);
    instances[fileName] = serializer;
    return serializer;
}

void DataSourceSerializer::_InitFileName(std::wstring& fileName)
{
    if (!fileName.empty() || !Framework::AppServicesInstalled())
        return;
    auto* services = _AppServices();
    std::wstring name = services->getDefaultFileName(IContentServices::kUserPreferencesContent);
    if (name.empty())
        return;
    if (services->openUserPrefs(name, IContentServices::kUserDomain) == 0)
    {
        fileName = services->getUserPrefsPath(name);
        return;
    }
    // Without a user folder the name alone would be a path relative to
    // wherever the program was started.
    std::wstring folder = services->getUserFolderPath();
    if (folder.empty())
        return;
    // The folder is meant to end with a separator; one that does not must
    // not run into the file name.
    if (folder.back() != L'/')
        folder += L'/';
    fileName = folder + name;
}

bool DataSourceSerializer::Validate()
{
    if (m_valid)
        return true;
    m_valid = Framework::AppServicesInstalled() && _AppServices()->validateUserPrefs();
    return m_valid;
}

void DataSourceSerializer::FinalizeInstances()
{
    // Taken out first, so that a serializer asked for meanwhile is a new one.
    std::map<std::wstring, DataSourceSerializer*> instances;
    instances.swap(Instances());
    for (auto& [path, serializer] : instances)
        delete serializer;
}

bool DataSourceSerializer::FlushAll()
{
    bool saved = true;
    for (auto& [path, serializer] : Instances())
        saved = serializer->Flush() && saved;
    return saved;
}

DataSourceSerializer::DataSourceSerializer(const std::wstring& fileName) : m_fileName(fileName)
{
    _InitFileName(m_fileName);
    TZkStringUTF8 path(m_fileName);
    if (!m_fileName.empty() && m_document.load(path))
        return;
    std::error_code error;
    std::filesystem::path file(w_to_utf8(m_fileName));
    if (!m_fileName.empty() && std::filesystem::exists(file, error))
    {
        // The user's settings are in there; the next save would overwrite
        // them with what this run starts from.
        std::filesystem::path aside = file;
        aside += w_to_utf8(kUnreadableSuffix);
        const bool kept = std::filesystem::copy_file(
                              file, aside, std::filesystem::copy_options::overwrite_existing, error) &&
                          !error;
        // Without its copy the file itself is all that holds the settings:
        // this run must not save over it.
        m_fileKept = kept;
        if (Framework::AppServicesInstalled())
            _AppServices()->addLogLine(
                "The preferences file " + file.string() + " could not be read (" + m_document.lastError() +
                "); " +
                (kept ? "it is kept as " + aside.string()
                      : "it could not be kept as " + aside.string() + " and is left as it is"));
    }
    m_document.create(kRootName);
}

DataSourceSerializer::~DataSourceSerializer()
{
    Flush();
}

bool DataSourceSerializer::Flush()
{
    if (m_fileName.empty())
        return false;
    if (!m_fileKept)
    {
        if (Framework::AppServicesInstalled())
            _AppServices()->addLogLine("The preferences file " + w_to_utf8(m_fileName) +
                                       " could not be written: it could not be read, nor kept beside itself");
        return false;
    }
    if (m_document.save(TZkStringUTF8(m_fileName)))
        return true;
    if (Framework::AppServicesInstalled())
        _AppServices()->addLogLine("The preferences file " + w_to_utf8(m_fileName) +
                                   " could not be written: " + m_document.lastError());
    return false;
}

Utility::XML::Node* DataSourceSerializer::getElement(const std::string& name, bool create)
{
    Utility::XML::Node* root = m_document.getRoot();
    if (!root)
        return nullptr;
    return root->children.get(kElementName, kNameAttribute, name, create);
}

void DataSourceSerializer::Write(const wchar_t* name, const std::vector<WString>& list)
{
    Utility::XML::Node* element = getElement(w_to_utf8(name ? name : L""), true);
    if (!element)
        return;
    element->children.cleanup();
    for (const WString& text : list)
        element->children.create("listElement")->value = w_to_utf8(text);
}

bool DataSourceSerializer::Read(const wchar_t* name, std::vector<WString>& list)
{
    Utility::XML::Node* element = getElement(w_to_utf8(name ? name : L""), false);
    if (!element)
        return false;
    for (size_t i = 0, n = element->children.size(); i < n; ++i)
    {
        Utility::XML::Node* child = element->children.at(i);
        if (child->name == "listElement")
            list.emplace_back(utf8_to_w(child->value));
    }
    return true;
}

} // namespace Halvane::Tavrin::DataBinding
