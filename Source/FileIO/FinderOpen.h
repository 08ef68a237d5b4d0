// The door through which files handed over by the Finder or an Apple event
// ('odoc', 'pdoc') reach the open hub. Header only, so that the event
// dispatcher, which sits below the file code, can call it without linking
// it: the open hub fills the pointer when it is part of the program.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

using AutoOpenFileProc = void (*)(const TZkStringUTF8& path, bool print, bool skip_content,
                                  bool* first_print);
inline AutoOpenFileProc auto_open_file_proc = nullptr;

// auto_open_file when the open hub is there; false when it is not.
inline bool AutoOpenFile(const TZkStringUTF8& path, bool print, bool skip_content, bool* first_print)
{
    if (!auto_open_file_proc)
        return false;
    auto_open_file_proc(path, print, skip_content, first_print);
    return true;
}
