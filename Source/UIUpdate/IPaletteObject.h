// The interface of every control that stands in the update table: the
// update dispatchers push values and enabled states into it, and a palette
// function reads the new value back from it.
#pragma once

class TZkStringUTF8;
struct popup_record;

namespace Halvane::Tavrin::DataBinding
{

class IPaletteObject
{
public:
    virtual ~IPaletteObject() = default;
    // A 16-bit control type: 0 for a data-binding proxy.
    virtual int GetType() const = 0;
    virtual void Update(bool redraw) = 0;
    virtual void Enable(bool enable, bool redraw) = 0;
    virtual bool HasFixed() = 0;
    virtual bool HasShort() = 0;
    virtual bool HasBool() = 0;
    virtual bool HasString() = 0;
    // 16.16 fixed point.
    virtual int GetFixed() = 0;
    virtual short GetShort() = 0;
    virtual bool GetBool() = 0;
    virtual void GetString(TZkStringUTF8& text) = 0;
    // The second argument of the setters is the caller's redraw flag.
    virtual void SetBool(bool value, bool redraw) = 0;
    virtual void SetShort(short value, bool redraw) = 0;
    virtual void SetFixed(int value, bool redraw) = 0;
    virtual void SetPixel(unsigned int value, bool redraw) = 0;
    virtual void SetString(const TZkStringUTF8& value, bool redraw) = 0;
    // A pop-up menu (type 9) hands out the record of its menu; any other
    // object has none.
    virtual popup_record* GetPopupRecord() { return nullptr; }
};

} // namespace Halvane::Tavrin::DataBinding
