// Release of an object a layer owns whose class lives in a library above
// this one (a layer mask, the cached composite picture). The library that
// defines the class installs the release when it makes its first object, so
// a layer can only ever hold parts whose release is known.
#pragma once

#include "Utility/queue.h"

#include <cassert>
#include <cstdint>

template <class Part> struct OwnedPartRelease
{
    using Release = void (*)(Part*);
    static inline Release release = nullptr;

    static void Install(Release r)
    {
        if (!release)
            release = r;
    }

    static void Run(Part* part)
    {
        if (!part)
            return;
        assert(release && "an owned part exists only after its library installed its release");
        if (release)
            release(part);
    }
};

// Moving a list of parts whose class lives in a library above this one (a
// picture's selection paths) by a 16.16 offset. Installed, like the release,
// by the library that makes the first part, so a list that holds parts can
// always be moved.
template <class Part> struct OwnedPartMove
{
    using Move = void (*)(queue* list, int32_t dx, int32_t dy);
    static inline Move move = nullptr;

    static void Install(Move m)
    {
        if (!move)
            move = m;
    }

    static void Run(queue* list, int32_t dx, int32_t dy)
    {
        if (!list || list->next == list || !list->next)
            return;
        assert(move && "parts are listed only after their library installed its move");
        if (move)
            move(list, dx, dy);
    }
};
