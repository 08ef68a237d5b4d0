#include "ColorPicker.h"

#include <mutex>

namespace
{
std::mutex gDriverLock;
std::function<bool(const std::string&, const RGBColor&, RGBColor&)> gDriver;
} // namespace

Boolean GetColor(Point, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor)
{
    if (!inColor || !outColor)
        return false;
    std::function<bool(const std::string&, const RGBColor&, RGBColor&)> driver;
    {
        std::lock_guard<std::mutex> guard(gDriverLock);
        driver = gDriver;
    }
    if (!driver)
        return false;
    std::string text =
        prompt ? std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]) : std::string();
    RGBColor picked = *inColor;
    if (!driver(text, *inColor, picked))
        return false;
    *outColor = picked;
    return true;
}

namespace Platform
{
void SetColorPickerDriver(
    std::function<bool(const std::string& prompt, const RGBColor& in, RGBColor& out)> driver)
{
    std::lock_guard<std::mutex> guard(gDriverLock);
    gDriver = std::move(driver);
}
} // namespace Platform
