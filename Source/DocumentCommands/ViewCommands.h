// View commands on a document's edit area.
#pragma once

#include <cstdint>

namespace Halvane::Tavrin::Document
{
class EditArea;
}

// Sets the edit area's zoom (16.16; 65536 is 100 %) and re-applies it: the
// view transforms and extent are rebuilt around the same anchors and the
// whole view is redrawn. Nothing for a null area or a zoom of 0 or below.
void zoom_window(int32_t zoom, Halvane::Tavrin::Document::EditArea* area, int flags);

// Puts the view commands into the canvas's host.
void InstallDocumentCommandsHost();
