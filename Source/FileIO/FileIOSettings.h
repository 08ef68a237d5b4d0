// Settings the file code shares: the named data sources behind the Save
// dialog's extra controls, the persisted format proposed for new documents,
// and the open dialog's numbered-file state.
#pragma once

#include "DataBinding/DataSource.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

namespace FileIOSettings
{
using Halvane::Tavrin::DataBinding::DataSource;

extern TZkStringUTF8 first_numbered_filename;
extern TZkStringUTF8 last_numbered_filename;

extern DataSource<bool> save_Uncompressed;
extern DataSource<bool> save_SaveAlpha;
extern DataSource<bool> save_SaveColorProfile;
extern DataSource<bool> save_SaveColorProfileEnabled;
extern DataSource<TZkStringUTF8> save_ColorProfileLabel;
// A file type code; 0 proposes nothing.
extern DataSource<int16_t> gNewFilesFormatOverride;
} // namespace FileIOSettings
