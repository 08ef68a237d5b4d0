#include "MovieFrames.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Selection/SelectionEdges.h"

#include <map>

bool movie_playing = false;

namespace
{
struct Movie
{
    int frames = 0;
    int current = 0;
};

std::map<const canvas*, Movie>& Movies()
{
    static std::map<const canvas*, Movie> movies;
    return movies;
}

int gStored = 0;
} // namespace

void set_movie_frames(canvas* document, int frameCount)
{
    if (frameCount <= 0)
        Movies().erase(document);
    else
        Movies()[document] = Movie{frameCount, 0};
}

bool is_movie(const canvas* document)
{
    return document && Movies().count(document) != 0;
}

int current_movie_frame(const canvas* document)
{
    auto it = Movies().find(document);
    return it == Movies().end() ? 0 : it->second.current;
}

int stored_movie_frames()
{
    return gStored;
}

bool start_frame_output(short)
{
    if (!is_movie(canvas_main_buffer))
        return false;
    gStored = 0;
    return true;
}

bool frame_page_up(bool backwards)
{
    auto it = Movies().find(canvas_main_buffer);
    if (it == Movies().end() || backwards)
        return false;
    Movie& movie = it->second;
    if (movie.current + 1 >= movie.frames)
        return false;
    ++gStored;
    ++movie.current;
    return true;
}

void new_frame_select_all()
{
    canvas* document = canvas_main_buffer;
    if (document)
        SelectionEdges::SelectRect(document, document->bounds);
}
