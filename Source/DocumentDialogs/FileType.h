// A document's file type record: which format its saves use.
#pragma once

#include <cstdint>

class TvrnFileType
{
public:
    TvrnFileType() = default; // no type yet
    // 1 is the native format.
    void SetFileType(int32_t type) { file_type = type; }
    int32_t GetFileType() const { return file_type; }
    bool IsNative() const { return file_type == 1; }

private:
    int32_t file_type = 0;
};
