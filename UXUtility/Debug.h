// Debug output of the user-interface code. The release program writes
// nothing: the routines accept their arguments and return.
#pragma once

#include <cstdarg>

void dbg_printf(const char* format, ...);
void dbg_printf(const char* format, va_list arguments);
void dbg_wprintf(const wchar_t* format, ...);
void dbg_wprintf(const wchar_t* format, va_list arguments);
