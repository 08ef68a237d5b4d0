#include "ColorSync.h"

#include <lcms2.h>

#include <new>

struct OpaqueColorSyncProfile
{
    cmsHPROFILE handle;
};

struct OpaqueColorSyncTransform
{
    cmsHTRANSFORM handle;
};

namespace
{
ColorSyncProfileRef Wrap(cmsHPROFILE handle)
{
    if (!handle)
        return nullptr;
    auto* profile = new (std::nothrow) OpaqueColorSyncProfile{handle};
    if (!profile)
        cmsCloseProfile(handle);
    return profile;
}
} // namespace

ColorSyncProfileRef ColorSyncProfileCreateSRGB()
{
    return Wrap(cmsCreate_sRGBProfile());
}

ColorSyncProfileRef ColorSyncProfileCreateLinearSRGB()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    if (!linear)
        return nullptr;
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE handle = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    if (handle)
    {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        if (text)
        {
            cmsMLUsetASCII(text, "en", "US", "Linear sRGB");
            cmsWriteTag(handle, cmsSigProfileDescriptionTag, text);
            cmsMLUfree(text);
        }
    }
    return Wrap(handle);
}

ColorSyncProfileRef ColorSyncProfileCreateWithPath(const std::string& path)
{
    return Wrap(cmsOpenProfileFromFile(path.c_str(), "r"));
}

ColorSyncProfileRef ColorSyncProfileCreateWithData(const void* bytes, size_t length)
{
    if (!bytes || length == 0 || length > UINT32_MAX)
        return nullptr;
    return Wrap(cmsOpenProfileFromMem(bytes, cmsUInt32Number(length)));
}

void ColorSyncProfileRelease(ColorSyncProfileRef profile)
{
    if (!profile)
        return;
    cmsCloseProfile(profile->handle);
    delete profile;
}

std::string ColorSyncProfileCopyDescription(ColorSyncProfileRef profile)
{
    if (!profile)
        return {};
    char text[256] = {};
    cmsGetProfileInfoASCII(profile->handle, cmsInfoDescription, "en", "US", text, sizeof text);
    return text;
}

std::string ColorSyncProfileCopyData(ColorSyncProfileRef profile)
{
    if (!profile)
        return {};
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile->handle, nullptr, &size) || size == 0)
        return {};
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(profile->handle, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

bool ColorSyncProfileIsRGB(ColorSyncProfileRef profile)
{
    return profile && cmsGetColorSpace(profile->handle) == cmsSigRgbData;
}

ColorSyncTransformRef ColorSyncTransformCreate(ColorSyncProfileRef from, ColorSyncProfileRef to,
                                               int32_t intent)
{
    if (!ColorSyncProfileIsRGB(from) || !ColorSyncProfileIsRGB(to) || intent < 0 || intent > 3)
        return nullptr;
    // In memory a pixel is B, G, R, then the mask byte, which the transform
    // copies through untouched.
    cmsHTRANSFORM handle = cmsCreateTransform(from->handle, TYPE_BGRA_8, to->handle, TYPE_BGRA_8,
                                              cmsUInt32Number(intent), cmsFLAGS_COPY_ALPHA);
    if (!handle)
        return nullptr;
    auto* transform = new (std::nothrow) OpaqueColorSyncTransform{handle};
    if (!transform)
        cmsDeleteTransform(handle);
    return transform;
}

void ColorSyncTransformRelease(ColorSyncTransformRef transform)
{
    if (!transform)
        return;
    cmsDeleteTransform(transform->handle);
    delete transform;
}

bool ColorSyncTransformConvert32(ColorSyncTransformRef transform, uint32_t* pixels, size_t count,
                                 size_t rowBytes, size_t rows)
{
    if (!transform || !pixels || count > UINT32_MAX || rows > UINT32_MAX || rowBytes < count * 4)
        return false;
    cmsDoTransformLineStride(transform->handle, pixels, pixels, cmsUInt32Number(count), cmsUInt32Number(rows),
                             cmsUInt32Number(rowBytes), cmsUInt32Number(rowBytes), 0, 0);
    return true;
}
