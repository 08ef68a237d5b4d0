// The classic font resources of the original platform, served from the
// installed font files.
//
// A family resource ('FOND') stands for each legacy family name, in its
// published big-endian layout: one association entry per sfnt face of the
// family (point size 0, an outline face; the face's QuickDraw style; the
// face's identifier as resource number), and no kerning table: font files
// keep their kerning in their own tables.
//
// An outline resource ('sfnt') is one sfnt face (a TrueType or OpenType
// file, or one face of a collection) seen as a standalone sfnt image: the
// 12-byte header and the table directory, then every table, each starting on
// a 4-byte boundary. The tables are read with FreeType when asked for.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct OpaqueSfntResource* SfntResourceHandle;

namespace Platform::Fonts
{
// The names of all family resources (the sfnt families), in name order.
std::vector<std::string> FamilyResourceNames();
// The family's 'FOND' bytes; false when no sfnt family has the name.
bool GetFamilyResource(const std::string& familyName, std::vector<uint8_t>& fond);

// The 'sfnt' resource with this number (an association entry's number), or
// the one named like a face's full name. With load, the whole image is read
// into memory (SfntResourceBytes); without, it is read piece by piece
// through ReadSfntResource. Null when there is no such resource or it can't
// be read.
SfntResourceHandle GetSfntResource(SInt16 number, bool load);
SfntResourceHandle GetNamedSfntResource(const std::string& name, bool load);
// A resource over bytes of the caller's (copied): an sfnt image as a file or
// a test holds it.
SfntResourceHandle NewSfntResource(const void* bytes, size_t size, bool load);
void ReleaseSfntResource(SfntResourceHandle resource);

// The resource's bytes when they are in memory; null (size 0) otherwise.
const uint8_t* SfntResourceBytes(SfntResourceHandle resource, size_t* size);
// The resource's whole length in bytes.
size_t SfntResourceSize(SfntResourceHandle resource);
// Copies count bytes from offset. noErr; eofErr when the range leaves the
// resource (nothing copied); ioErr when the font file can't be read;
// paramErr for a null resource or buffer.
OSErr ReadSfntResource(SfntResourceHandle resource, size_t offset, void* buffer, size_t count);
} // namespace Platform::Fonts
