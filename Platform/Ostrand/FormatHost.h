// The UI framework's fields as the data formatters see them: a field asks a
// formatter for the text it shows and passes itself as the host. A path
// field also answers whether a text fits it and whether paths are to be
// shortened to fit.
#pragma once

#include <cstddef>
#include <string>

namespace Halvane::Tavrin::Framework
{

class IFormatHost
{
public:
    virtual ~IFormatHost() = default;
};

class IPathDataFormatterHost : public IFormatHost
{
public:
    virtual bool fitsInField(const std::wstring& text) = 0;
    virtual bool shouldAbbreviate() = 0;
};

// The headless path field: a field as wide as a number of characters, all
// of one width, with shortening switched on or off.
class HeadlessPathField : public IPathDataFormatterHost
{
public:
    HeadlessPathField(size_t widthInCharacters, bool abbreviate)
        : mWidth(widthInCharacters), mAbbreviate(abbreviate)
    {
    }
    bool fitsInField(const std::wstring& text) override { return text.size() <= mWidth; }
    bool shouldAbbreviate() override { return mAbbreviate; }

private:
    size_t mWidth;
    bool mAbbreviate;
};

} // namespace Halvane::Tavrin::Framework
