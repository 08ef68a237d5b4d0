// Plug-in brushes as the document sees them: which registered plug-in
// brush serves the current variant (by its pen type, 100 and up, or its
// stroke type, 10 and up), keeping exactly that one locked, and moving a
// plug-in's state into and out of variants. Names are Pascal strings of at
// most 31 characters, compared exactly.
#pragma once

#include "FdkPluginInterface/PluginBrushList.h"

struct BrushDefinition;

// Painting on a plug-in layer goes into its base picture.
extern bool plugin_floater_base_draw;

// The plug-in brush locked for the current variant, or null.
extern plugin_brush_entry* plugin_brush_pcp;

bool set_plugin_brush_by_identifier(const unsigned char* name);
void update_plugin_brushes();
bool plugin_brush_is_active();
bool plugin_brush_is_loaded(const unsigned char* name);
bool plugin_brush_options();
bool plugin_brush_has_options();
void plugin_brush_variant_save(BrushDefinition& variant);
void plugin_brush_variant_load(const BrushDefinition& variant);
bool plugin_brush_is_used(const BrushDefinition& variant);
bool set_brush_type(const unsigned char* name, BrushDefinition& variant);
// Forgets the locked brush without a message: for a list being replaced.
void forget_plugin_brush_lock();
