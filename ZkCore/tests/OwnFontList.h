// Tests: a font list of the test's own, apart from the shared one, released
// when the test ends.
#pragma once

#include "ZkCore/TZkFontList.h"

#include <gtest/gtest.h>

class OwnFontList : public ::testing::Test
{
protected:
    TZkCountedPtr<TFontList> list{Adopt(new TFontList)};

    ~OwnFontList() override { list.Get()->Release(); }

private:
    static TFontList* Adopt(TFontList* made)
    {
        made->AddRef();
        made->Release();
        return made;
    }
};
