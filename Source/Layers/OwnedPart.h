// Release of an object a layer owns whose class lives in a library above
// this one (a layer mask, the cached composite picture). The library that
// defines the class installs the release when it makes its first object, so
// a layer can only ever hold parts whose release is known.
#pragma once

#include <cassert>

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
