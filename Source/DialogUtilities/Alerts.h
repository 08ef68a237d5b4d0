// Alerts by number and the alert log. The texts of the alerts are entries
// of the alert string list; the window that shows them belongs to the user
// interface, which installs how an alert is answered. Every alert is also
// logged as "Alert: <text>".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The alert string list: entry number of it is the text of alert number.
constexpr int16_t kAlertStringList = 128;

// Shows stop alert number and returns the button chosen (1 when nothing
// answers it).
int16_t stop_alert(int16_t number);
int16_t caution_alert(int16_t number);
int16_t note_alert(int16_t number);

namespace AlertUtilities
{
enum class Kind
{
    Stop,
    Caution,
    Note
};
// How the user interface shows an alert and which button is chosen.
using Answer = int16_t (*)(Kind kind, int16_t number, const std::string& text);
void SetAnswer(Answer answer);
// Where the log lines are appended ("alert_log.txt" in the preferences
// folder); an empty path keeps them in memory only.
void SetLogPath(const std::string& path);
// The lines logged since start-up (or the last ClearLog), oldest first.
const std::vector<std::string>& LogLines();
void ClearLog();
} // namespace AlertUtilities
