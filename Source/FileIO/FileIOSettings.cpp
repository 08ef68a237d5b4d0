#include "FileIOSettings.h"

namespace FileIOSettings
{
// In this order, each registering by its name when made.
TZkStringUTF8 first_numbered_filename;
TZkStringUTF8 last_numbered_filename;

DataSource<bool> save_Uncompressed("Datasources/Save Dialog/Uncompressed", false);
DataSource<bool> save_SaveAlpha("Datasources/Save Dialog/Save Alpha", true);
DataSource<bool> save_SaveColorProfile("Datasources/Save Dialog/Save Profile", true);
DataSource<bool> save_SaveColorProfileEnabled("Datasources/Save Dialog/Save Profile Enabled", true);
DataSource<TZkStringUTF8> save_ColorProfileLabel("Datasources/Save Dialog/Color Profile Label",
                                                 TZkStringUTF8(""));
DataSource<int16_t> gNewFilesFormatOverride("Dialog-FileSave-DefaultFormat-Override", 0, true);
} // namespace FileIOSettings
