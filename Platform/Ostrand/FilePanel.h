// The UI framework's open-file panel. The headless framework answers it
// from the answer a test (or the driver) installed; without one the user
// cancels.
#pragma once

#include <functional>
#include <string>

namespace Halvane::Tavrin::Framework
{

struct OpenFileRequest
{
    std::wstring title;
    std::wstring folder;
};
// The chosen file's full path; empty text cancels.
using OpenFileAnswer = std::function<std::wstring(const OpenFileRequest& request)>;
void SetOpenFileAnswer(OpenFileAnswer answer);

// True with the chosen path; false when the user cancelled.
bool RunOpenFilePanel(const std::wstring& title, const std::wstring& folder, std::wstring& chosen);

} // namespace Halvane::Tavrin::Framework
