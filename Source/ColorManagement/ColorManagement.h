// The least of the colour management: profiles, conversion transforms, the
// per-document colour state and the manager that applies transforms to
// pixels. Profiles are named by a key: a built-in key ("sRGB",
// "Linear sRGB") or the path of an ICC file.
#pragma once

#include "Platform/ColorSync/ColorSync.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <map>
#include <string>

class ICMProfile
{
public:
    virtual ~ICMProfile() = default;
    // Loads the profile of a key; false when there is none.
    virtual bool init(const TZkStringUTF8& key) = 0;
    // Loads a profile from its ICC bytes (it has no key then); false when
    // they do not hold an RGB profile.
    virtual bool initFromContent(const std::string& bytes) = 0;
    // The key it was loaded from (empty for none).
    virtual TZkStringUTF8 path() const = 0;
    virtual ColorSyncProfileRef profile() const = 0;
    virtual void release() = 0;
};

class ICMTransform
{
public:
    virtual ~ICMTransform() = default;
    // From one profile to another; false when either is unusable.
    virtual bool buildConvertTransform(ICMProfile* from, ICMProfile* to, uint32_t cmm, int32_t intent) = 0;
    virtual ColorSyncTransformRef transform() const = 0;
    virtual void release() = 0;
};

// A document's colour state: its profile, whether colour management is on
// for it, whether its files embed the profile, and its display transform.
class ICMDocument
{
public:
    virtual ~ICMDocument() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool embedProfile() const = 0;
    virtual void setEmbedProfile(bool embed) = 0;
    // The document's profile (owned by the state; null when none loads).
    virtual ICMProfile* getCurrentProfile() = 0;
    // The display transform (-1); null when there is none.
    virtual ICMTransform* getCurrentTransform(int which) = 0;
    virtual bool setProfile(const TZkStringUTF8& key) = 0;
    // The profile embedded in a file; false (nothing changes) when the
    // bytes do not hold an RGB profile.
    virtual bool setProfileContent(const std::string& bytes) = 0;
    virtual bool rebuildTransform(int which) = 0;
    // The profile as ICC bytes.
    virtual std::string getProfileContent() = 0;
};

ICMDocument* createNewCMDocument();
ICMTransform* createICMTransform();
ICMProfile* createICMProfile();

class CMSManager
{
public:
    static CMSManager& instance();
    // Converts rows of rowBytes / 4 pixels in place.
    bool ApplyTransform(ICMTransform* transform, uint32_t* pixels, size_t rowBytes, size_t rows);
    // Picks the colour-matching module again (there is one here).
    void ReselectCMM() { ++reselections; }
    const TZkStringUTF8& getDefaultRGBProfile() const { return defaultRGBProfile; }
    void setDefaultRGBProfile(const TZkStringUTF8& name) { defaultRGBProfile = name; }
    // Known profiles: key to display name.
    std::map<std::string, std::string>& profiles() { return known; }
    // The display profile's key.
    TZkStringUTF8 displayProfile = TZkStringUTF8("sRGB");
    int reselections = 0;

private:
    CMSManager();
    TZkStringUTF8 defaultRGBProfile;
    std::map<std::string, std::string> known;
};

uint32_t getCurrentCMMSignature();
int32_t getRenderingIntent();
void setRenderingIntent(int32_t intent);
