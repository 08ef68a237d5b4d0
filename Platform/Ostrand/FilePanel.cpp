#include "FilePanel.h"

namespace Halvane::Tavrin::Framework
{
namespace
{
OpenFileAnswer& Answer()
{
    static OpenFileAnswer answer;
    return answer;
}
} // namespace

void SetOpenFileAnswer(OpenFileAnswer answer)
{
    Answer() = std::move(answer);
}

bool RunOpenFilePanel(const std::wstring& title, const std::wstring& folder, std::wstring& chosen)
{
    if (!Answer())
        return false;
    std::wstring path = Answer()(OpenFileRequest{title, folder});
    if (path.empty())
        return false;
    chosen = std::move(path);
    return true;
}

} // namespace Halvane::Tavrin::Framework
