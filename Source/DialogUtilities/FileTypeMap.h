// The platform's table of file-name extensions and the four-character type
// codes they stand for, used where a file carries no type code of its own.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>

// A type code the map knows is kept (true); any other becomes the type code
// of the extension after the last "." of name (case is ignored); false,
// with type left alone, for no dot or an unknown extension.
bool GetFileTypeFromExt(const std::string& name, OSType& type);
