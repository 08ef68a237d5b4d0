// A document's file type record: the format its saves use, with the
// conversions between format numbers, four-character type codes and
// file-name extensions, and the window whose proxy icon shows the type.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

namespace Halvane::Tavrin::Document
{
class DocWindow;
}

class TvrnFileType
{
public:
    // The format the application defaults name under "file-format", else
    // the native format (1).
    TvrnFileType();

    // Stored unchecked; an attached window gets the new proxy type.
    void SetFileType(int16_t type);
    int16_t GetFileType() const { return file_type; }
    bool IsNative() const { return file_type == 1; }
    // Null only clears the window.
    void SetWindow(Halvane::Tavrin::Document::DocWindow* window);
    Halvane::Tavrin::Document::DocWindow* GetWindow() const { return window; }
    // The format's extension with its dot; empty for a number without one.
    TZkStringUTF8 GetExtension() const;

    // Type codes of formats 1 to 11; '????' for any other number.
    static OSType sot2type(int16_t type);
    // Format numbers of the eleven codes, 30 for 'JNJN', else -1.
    static int16_t type2sot(OSType code);
    // ".rif" to ".pct", ".frm" for 30, else "".
    static const char* sot2ext(int16_t type);

    // Reads an application default by key (null: none is set); installed by
    // the owner of the defaults.
    static TZkStringUTF8 (*application_default)(const char* key, bool& present);
    // Shows a type on a window's proxy icon; installed by the window code.
    static void (*set_window_proxy)(Halvane::Tavrin::Document::DocWindow* window, OSType creator,
                                    OSType type);

private:
    int16_t file_type = 1;
    Halvane::Tavrin::Document::DocWindow* window = nullptr;
};

constexpr OSType kTavrinCreator = FOUR_CHAR_CODE("JNPC");
