// Alerts from indexed string lists, plain error texts and script errors,
// with the alert log. The text of item n of list l is the string table's
// entry "l_n" of section "Str#"; "^0" to "^3" in it take the parameters of
// the last _ParamText. Every alert is appended to the alert log as
// "Alert: <text>"; while alerts are suppressed, or while no message box is
// installed (nothing can show them), the first button counts as chosen.
//
// Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <string>
#include <vector>

// Where alerts are shown: the UI framework's message box once it is loaded,
// or a test's. Answers the chosen button, 1 for the first.
class IAlertMessageBox
{
public:
    virtual ~IAlertMessageBox() = default;
    virtual unsigned char showText(const std::wstring& text, short kind) = 0;
};
// Installs the message box (null: none); the caller keeps it alive.
void SetAlertMessageBox(IAlertMessageBox* box);

// A parameter equal to this text leaves its placeholder in place.
extern const char* const kParamTextNotSet;

void _ParamText(const TZkStringUTF8& p0, const TZkStringUTF8& p1, const TZkStringUTF8& p2,
                const TZkStringUTF8& p3);

// Item of string list 1, no parameters set by the caller, kind 0.
short stop_alert(short item);
// The text, or when it is empty the item of the list; kind 0, 1 and 2 show
// it (framework kinds 1, 2 and 5); another kind shows nothing and returns 0.
short stop_alert(short list, short item, const TZkStringUTF8& text, short kind);
// The same as a caution: the text, or the list's item when it is empty;
// logged; the answer's number (the headless screen draws no icon, so only
// the kind tells the two apart).
short caution_alert(short list, short item, const TZkStringUTF8& text, short kind);
// A stop alert with the first 255 bytes of the message.
void error(const char* message);
// Item n of the script-error list 32, shown even while alerts are suppressed.
void error_scripting(int item);

bool NoAlerts();
void SetNoAlerts(bool suppressed);

// The text of item n of string list l ("?l_n?" when there is none).
std::wstring GetListText(short list, short item);

// One "Alert: <text>" line at the end of the alert log.
void LogAlertMessage(const std::wstring& text);
int log_alert_message(const char* text);
// The log beside the application's folder: "<folder>/alert_log.txt", unless
// AlertUtilities::SetLogPath chose another.
const TZkStringUTF8& GetAlertLogPathName();

namespace AlertUtilities
{
// Where the log lines are appended; empty: the default path again.
void SetLogPath(const std::string& path);
// The lines logged since start-up (or the last ClearLog), oldest first,
// without their line ends: at least the last kLogLinesKept of them, never
// more than twice as many.
constexpr size_t kLogLinesKept = 1000;
const std::vector<std::string>& LogLines();
void ClearLog();
} // namespace AlertUtilities
