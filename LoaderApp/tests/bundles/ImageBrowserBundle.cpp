// A stand-in image-browser bundle for the loader's tests; what its
// "__Initialize" answers and whether it has one are set when it is built.
#include <cstring>

extern "C"
{
#if defined(BUNDLE_HAS_INITIALIZE)
    __attribute__((visibility("default"))) unsigned char __Initialize()
    {
        return BUNDLE_INITIALIZE_RESULT;
    }
#endif
    __attribute__((visibility("default"))) void DoImageBrowser(void*, const void*) {}
}
