#include "BrushPanelTokens.h"

#include "Source/Scripts/Recorder.h"

void rec_dry()
{
    rec_token(kDryToken);
}
