// A control for tests that answers every call with nothing: a test derives
// from it and overrides only the calls it watches.
#pragma once

#include "Source/UIUpdate/IPaletteObject.h"

class QuietPaletteObject : public Halvane::Tavrin::DataBinding::IPaletteObject
{
public:
    int GetType() const override { return 0; }
    void Update(bool) override {}
    void Enable(bool, bool) override {}
    bool HasFixed() override { return false; }
    bool HasShort() override { return false; }
    bool HasBool() override { return false; }
    bool HasString() override { return false; }
    int GetFixed() override { return 0; }
    short GetShort() override { return 0; }
    bool GetBool() override { return false; }
    void GetString(TZkStringUTF8&) override {}
    void SetBool(bool, bool) override {}
    void SetShort(short, bool) override {}
    void SetFixed(int, bool) override {}
    void SetPixel(unsigned int, bool) override {}
    void SetString(const TZkStringUTF8&, bool) override {}
};
