// Script tokens of opening (55), saving (140), saving under a new name
// (141) and in EPS form (171), closing (57) and reverting (230) a document: their recorders and
// their handlers (modes 0 register, 1 parse a text line, 2 print, 3 play,
// 4 describe). A played "save_as" writes only inside the current
// document's folder or the output folder the caller names.
#pragma once

#include "Source/Scripts/ScriptTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;

struct FileTokensHost
{
    // File ▸ Revert without its question, close_file(true), do_file_save.
    void (*do_file_revert)() = nullptr;
    void (*close_file)() = nullptr;
    void (*do_file_save)() = nullptr;
    // The current document (null: none).
    canvas* (*current_document)() = nullptr;
    // new_file: a new untitled document in its window, made current; null
    // after telling the user. Null: none can be made.
    canvas* (*new_file)(int16_t width, int16_t height, double resolution, int16_t unit,
                        int16_t resolution_unit, uint32_t paper) = nullptr;
};

// The stop alert of a new document that cannot be made.
constexpr short kNewDocumentAlert = 73;
extern FileTokensHost file_tokens_host;

// A further folder a played script may write into (the front door's output
// folder); empty: none.
void SetScriptOutputFolder(const TZkStringUTF8& folder);
// Whether a played script may write the file at path for document: a
// regular file or a new name, directly inside the document's folder or the
// output folder, reached through no link and no "..".
bool ScriptMayWrite(const canvas* document, const TZkStringUTF8& path);

void rec_open(const TZkStringUTF8& path);
void rec_revert();
void rec_close(bool not_current, const unsigned char* name);
void rec_save();
void rec_save_as(const TZkStringUTF8& path, int16_t type, int16_t flags);

// Records token 139 ("new_3") for the current document.
void rec_new_file_tavrin3();
// Records token 171 ("save_as_eps") with the EPS writer's options.
void rec_save_as_eps(const TZkStringUTF8& path, int16_t type, int16_t flags);
bool proc_save_as_eps(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_new_file(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_new_file_tavrin3(short mode, session_channel* channel, token_header* header, char** text,
                           bool flag);

bool proc_open(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_revert(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_close(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_save(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_save_as(short mode, session_channel* channel, token_header* header, char** text, bool flag);

// Binds the handlers by name and lets the save and open hubs record.
void bind_file_script_handlers();
