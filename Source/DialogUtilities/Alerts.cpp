#include "Alerts.h"

#include "Source/Workspace/DisplayNames.h"

#include <cstdio>

namespace
{
struct AlertState
{
    AlertUtilities::Answer answer = nullptr;
    std::string logPath;
    std::vector<std::string> lines;
};

AlertState& State()
{
    static AlertState state;
    return state;
}

int16_t ShowAlert(AlertUtilities::Kind kind, int16_t number)
{
    TZkStringUTF8 text;
    GetIndexString(text, kAlertStringList, number);
    // A missing entry still leaves a trace of which alert it was.
    std::string shown = text.IsEmpty() ? "#" + std::to_string(number) : std::string(text.GetUTF8());
    AlertState& state = State();
    const std::string line = "Alert: " + shown;
    state.lines.push_back(line);
    if (!state.logPath.empty())
        if (FILE* log = std::fopen(state.logPath.c_str(), "a"))
        {
            std::fprintf(log, "%s\n", line.c_str());
            std::fclose(log);
        }
    return state.answer ? state.answer(kind, number, shown) : 1;
}
} // namespace

int16_t stop_alert(int16_t number)
{
    return ShowAlert(AlertUtilities::Kind::Stop, number);
}

int16_t caution_alert(int16_t number)
{
    return ShowAlert(AlertUtilities::Kind::Caution, number);
}

int16_t note_alert(int16_t number)
{
    return ShowAlert(AlertUtilities::Kind::Note, number);
}

namespace AlertUtilities
{
void SetAnswer(Answer answer)
{
    State().answer = answer;
}

void SetLogPath(const std::string& path)
{
    State().logPath = path;
}

const std::vector<std::string>& LogLines()
{
    return State().lines;
}

void ClearLog()
{
    State().lines.clear();
}
} // namespace AlertUtilities
