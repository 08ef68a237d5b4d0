#include "Alerts.h"

#include "Platform/Ostrand/AppServices.h"
#include "Source/Workspace/DisplayNames.h"
#include "ZkCore/TZkFile.h"

#include <cstdio>
#include <cstring>

const char* const kParamTextNotSet = "{9BC6E721-A464-489C-98BC-050823E13038}";

namespace
{
IAlertMessageBox* gMessageBox = nullptr;
bool gNoAlerts = false;
std::wstring gParams[4];
TZkStringUTF8 gAlertLogPathName;
std::vector<std::string> gLogLines;

// Step 3 of a list alert: each set parameter replaces its placeholder,
// searching on after the inserted text.
void ApplyParams(std::wstring& text)
{
    static const std::wstring notSet = utf8_to_w(kParamTextNotSet);
    for (int i = 0; i < 4; ++i)
    {
        if (gParams[i] == notSet)
            continue;
        const std::wstring placeholder = L"^" + std::to_wstring(i);
        for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at))
        {
            text.replace(at, placeholder.size(), gParams[i]);
            at += gParams[i].size();
        }
    }
}

unsigned char Show(const std::wstring& text, short kind)
{
    LogAlertMessage(text);
    return gMessageBox ? gMessageBox->showText(text, kind) : 1;
}
} // namespace

void SetAlertMessageBox(IAlertMessageBox* box)
{
    gMessageBox = box;
}

void _ParamText(const TZkStringUTF8& p0, const TZkStringUTF8& p1, const TZkStringUTF8& p2,
                const TZkStringUTF8& p3)
{
    gParams[0] = std::wstring(p0);
    gParams[1] = std::wstring(p1);
    gParams[2] = std::wstring(p2);
    gParams[3] = std::wstring(p3);
}

std::wstring GetListText(short list, short item)
{
    // The string table needs the application's services to find its files.
    if (Halvane::Tavrin::Framework::AppServicesInstalled())
    {
        TZkStringUTF8 text;
        GetIndexString(text, list, item);
        if (!text.IsEmpty())
            return std::wstring(text);
    }
    // A missing entry still says which one it was.
    return L"?" + std::to_wstring(list) + L"_" + std::to_wstring(item) + L"?";
}

short stop_alert(short item)
{
    return stop_alert(1, item, TZkStringUTF8(), 0);
}

short stop_alert(short list, short item, const TZkStringUTF8& text, short kind)
{
    std::wstring shown = text.IsEmpty() ? GetListText(list, item) : std::wstring(text);
    ApplyParams(shown);
    if (NoAlerts())
    {
        LogAlertMessage(shown);
        return 1;
    }
    static const short kKinds[] = {1, 2, 5};
    if (kind < 0 || kind > 2)
        return 0;
    return short(static_cast<signed char>(Show(shown, kKinds[kind])));
}

short caution_alert(short list, short item, const TZkStringUTF8& text, short kind)
{
    return stop_alert(list, item, text, kind);
}

void error(const char* message)
{
    if (!message)
        message = "";
    if (NoAlerts())
    {
        log_alert_message(message);
        return;
    }
    std::string cut(message, strnlen(message, 255));
    Show(utf8_to_w(cut), 1);
}

void error_scripting(int item)
{
    Show(GetListText(32, short(item)), 1);
}

bool NoAlerts()
{
    return gNoAlerts;
}

void SetNoAlerts(bool suppressed)
{
    gNoAlerts = suppressed;
}

const TZkStringUTF8& GetAlertLogPathName()
{
    if (gAlertLogPathName.IsEmpty())
    {
        TZkStringUTF8 folder;
        TZkFile::GetAppPath(folder, false);
        std::string path = folder.GetUTF8();
        if (!path.empty() && path.back() != '/')
            path += '/';
        gAlertLogPathName = TZkStringUTF8(path + "alert_log.txt");
    }
    return gAlertLogPathName;
}

int log_alert_message(const char* text)
{
    // A long session (or a reader fed bad input over and over) must not grow
    // the copy kept in memory without end: the oldest lines go first.
    if (gLogLines.size() >= 2 * AlertUtilities::kLogLinesKept)
        gLogLines.erase(gLogLines.begin(), gLogLines.end() - (AlertUtilities::kLogLinesKept - 1));
    gLogLines.push_back(std::string("Alert: ") + (text ? text : ""));
    FILE* f = std::fopen(GetAlertLogPathName().GetUTF8(), "a+");
    if (!f)
        return 0;
    std::fprintf(f, "Alert: %s", text ? text : "");
    std::fputc('\n', f);
    return std::fclose(f);
}

void LogAlertMessage(const std::wstring& text)
{
    log_alert_message(w_to_mb(text).c_str());
}

namespace AlertUtilities
{
void SetLogPath(const std::string& path)
{
    gAlertLogPathName = TZkStringUTF8(path);
}

const std::vector<std::string>& LogLines()
{
    return gLogLines;
}

void ClearLog()
{
    gLogLines.clear();
}
} // namespace AlertUtilities
