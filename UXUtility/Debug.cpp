#include "Debug.h"

void dbg_printf(const char*, ...) {}

void dbg_printf(const char*, va_list) {}

void dbg_wprintf(const wchar_t*, ...) {}

void dbg_wprintf(const wchar_t*, va_list) {}
