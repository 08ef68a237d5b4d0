// The menu commands of clone sources and document information.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

class canvas;
struct CMDParams;

// Asks for an image file and embeds it as a new clone source of the current
// document; nothing without one or when the user cancels.
void CMDSourceImageSelectImage(const CMDParams& params);
// Removes the current document's current clone source, asking first.
void CMDSourceImageDeleteImage(const CMDParams& params);
// The File Info dialog.
void CMDGetInfo(const CMDParams& params);

// The folder the select command's file panel opens in: the folder of the
// last image chosen.
extern TZkStringUTF8 clone_sources_folder;

// A PNG or JPEG file read as a new document without a window, or null.
canvas* open_image_document(const TZkStringUTF8& path);

// Hands the panel's buttons their commands (start-up).
void install_clone_source_commands();
