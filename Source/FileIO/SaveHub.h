// The one road from a document to a file. A save writes into a temporary
// file beside the document's file; only a complete, flushed write replaces
// the old file, in one rename (with a backup, the old file keeps a second
// name first). hsave_open and validate_file are the checks every writer
// makes before it creates its file.
//
// Main thread only.
#pragma once

#include "DataStream.h"

#include "Platform/MacTypes/MacTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;

// Results of write_out_file besides 0 (written) and the writers' own.
constexpr int16_t kSaveFailed = -1;
constexpr int16_t kSaveDeclined = -2;
constexpr int16_t kSaveCancelledInWriter = 3;
// set_tmp_filename when all 999 names are taken.
constexpr int16_t kNoTemporaryName = -36;
// The stop alert of a volume without room for the file.
constexpr short kDiskFullAlert = 20;

// The save dialog's choices, filled from the document and read back.
struct SaveDlgOptions
{
    struct DlgData
    {
        int16_t file_type = 1;
        bool uncompressed = false;
        TZkStringUTF8 file_name;
        TZkStringUTF8 folder_path;
        bool changed = false;
        bool alpha = true;
    };
    DlgData initial;
    DlgData reply;
};

// What the save hub asks of higher layers; each may stay null.
struct SaveHubHost
{
    // The user-interface framework's message box by string-table key
    // ("Str#|1_336"); answers the chosen button (1 goes on). Null: 1.
    unsigned char (*ask)(const char* key, short kind) = nullptr;
    // Free bytes on the volume holding folder; -1 when unknown. Null: the
    // file system is asked.
    int64_t (*free_space)(const TZkStringUTF8& folder) = nullptr;
    // Total bytes of the volume holding folder; -1 when unknown. Null: the
    // file system is asked.
    int64_t (*capacity)(const TZkStringUTF8& folder) = nullptr;
    // The save dialog; false when cancelled.
    bool (*get_save_file_ex)(canvas* document, SaveDlgOptions& options) = nullptr;
    // Whether the auto-painting behaviour wants the merge warning (null:
    // the default behaviour, which does).
    bool (*should_warn_merge)() = nullptr;
    // The preferences' save-backup switch.
    bool (*keep_backup)() = nullptr;
    // The script tokens of a completed Save and Save As.
    void (*rec_save)(canvas* document) = nullptr;
    void (*rec_save_as)(canvas* document, const TZkStringUTF8& path, int16_t type, int16_t flags) = nullptr;
};
extern SaveHubHost save_hub_host;

// Set by validate_file when the file it replaced had the requested codes.
extern bool save_finder_info;

// Save: Save As when forced or when the document has no file yet, and when
// the write fails or a warning is declined.
bool write_file(canvas* document, bool forceSaveAs, bool saveAlpha, bool confirm);
// Save As; true when the document was written. Cancelling restores the
// document's type, options, name, folder and changed flag.
bool save_as(canvas* document);
// Writes the document in its type to its full path through a temporary
// file: 0, kSaveFailed, kSaveDeclined or the writer's result.
int16_t write_out_file(canvas* document, int16_t saveAlpha, bool interactive, bool keepBackup, bool confirm);
// Checks space and makes the empty file at the document's full path, never
// through a link; false after telling the user.
bool validate_file(canvas* document, int32_t sizeEstimate, OSType macType, OSType creator);
// validate_file, then a stream writing that file; null on failure. The
// caller releases it.
IDataStream* hsave_open(canvas* document, int32_t sizeEstimate, OSType macType, OSType creator);
// Gives the document the first free temporary name in its folder and
// creates that file (exclusively, never through a link); 0 or
// kNoTemporaryName (the name is then unchanged).
int16_t set_tmp_filename(canvas* document);
// Gives the document its final name again and puts the temporary file in
// the old file's place (keeping the old one under the backup name when
// asked); 0 or the file system's error.
int backup_oldfile_rename_tmpfile(canvas* document, const TZkStringUTF8& finalName, bool keepBackup);

// The total capacity of the volume holding folder; -1 when unknown.
int64_t VolumeCapacity(const TZkStringUTF8& folder);

// The markers of temporary and backup names (items 1 and 2 of list 4000).
TZkStringUTF8 TemporaryNameMarker();
TZkStringUTF8 BackupNameMarker();
