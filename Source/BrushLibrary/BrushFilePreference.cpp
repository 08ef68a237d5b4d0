#include "BrushFilePreference.h"

namespace
{
std::string gPreferred;
std::string gOpen;
int gReopened = 0;
} // namespace

void set_preferred_brush_file(const std::string& name)
{
    gPreferred = name;
}

const std::string& preferred_brush_file()
{
    return gPreferred;
}

void set_open_brush_file(const std::string& name)
{
    gOpen = name;
}

const std::string& open_brush_file()
{
    return gOpen;
}

int brush_file_reopen_count()
{
    return gReopened;
}

void assure_tavrin6_brush_file()
{
    if (gPreferred.empty() || gOpen == gPreferred)
        return;
    gOpen = gPreferred;
    ++gReopened;
}
