// The colour-correction preview: while a tonal effect's dialog previews, the
// display passes the document through the view transfer tables.
#pragma once

// True while the preview curves are the identity (no preview running).
extern bool unity_transfer;
