// The test application services, with scroll bars that can be shown.
#pragma once

#include "DataBinding/tests/TestServices.h"
#include "UXUtility/Geometry.h"

class TestAppServices : public TestServices
{
public:
    static TestAppServices& Install() { return InstallTestServices<TestAppServices>(); }

    void adjustRectForScrollBars(Halvane::Tavrin::Utility::Rect& rect) const override
    {
        if (!showScrollBars)
            return;
        rect.width -= scrollBarWidth;
        rect.height -= scrollBarWidth;
    }

    bool showScrollBars = false;
    int scrollBarWidth = 15;
};
