#include "ColorManagement.h"

#include <new>

namespace
{
constexpr uint32_t kLittleCMSSignature = 0x6C636D73; // 'lcms'
int32_t sRenderingIntent = kColorSyncPerceptual;

ColorSyncProfileRef OpenKey(const TZkStringUTF8& key)
{
    const std::string text = key.GetUTF8();
    if (text == "sRGB")
        return ColorSyncProfileCreateSRGB();
    if (text == "Linear sRGB")
        return ColorSyncProfileCreateLinearSRGB();
    if (text.empty())
        return nullptr;
    return ColorSyncProfileCreateWithPath(text);
}

class CMProfile final : public ICMProfile
{
public:
    ~CMProfile() override { ColorSyncProfileRelease(handle); }
    bool init(const TZkStringUTF8& key) override
    {
        ColorSyncProfileRelease(handle);
        handle = OpenKey(key);
        key_ = handle ? key : TZkStringUTF8();
        return handle != nullptr;
    }
    bool initFromContent(const std::string& bytes) override
    {
        ColorSyncProfileRef loaded = ColorSyncProfileCreateWithData(bytes.data(), bytes.size());
        if (!ColorSyncProfileIsRGB(loaded))
        {
            ColorSyncProfileRelease(loaded);
            return false;
        }
        ColorSyncProfileRelease(handle);
        handle = loaded;
        key_ = TZkStringUTF8();
        return true;
    }
    TZkStringUTF8 path() const override { return key_; }
    ColorSyncProfileRef profile() const override { return handle; }
    void release() override { delete this; }

private:
    ColorSyncProfileRef handle = nullptr;
    TZkStringUTF8 key_;
};

class CMTransform final : public ICMTransform
{
public:
    ~CMTransform() override { ColorSyncTransformRelease(handle); }
    bool buildConvertTransform(ICMProfile* from, ICMProfile* to, uint32_t, int32_t intent) override
    {
        ColorSyncTransformRelease(handle);
        handle = nullptr;
        if (!from || !to)
            return false;
        handle = ColorSyncTransformCreate(from->profile(), to->profile(), intent);
        return handle != nullptr;
    }
    ColorSyncTransformRef transform() const override { return handle; }
    void release() override { delete this; }

private:
    ColorSyncTransformRef handle = nullptr;
};

class CMDocument final : public ICMDocument
{
public:
    CMDocument() { setProfile(TZkStringUTF8("sRGB")); }
    ~CMDocument() override
    {
        if (current)
            current->release();
        if (display)
            display->release();
    }
    bool enabled() const override { return on; }
    void setEnabled(bool enable) override { on = enable; }
    bool embedProfile() const override { return embed; }
    void setEmbedProfile(bool e) override { embed = e; }
    ICMProfile* getCurrentProfile() override { return current; }
    ICMTransform* getCurrentTransform(int) override { return display; }
    bool setProfile(const TZkStringUTF8& key) override
    {
        ICMProfile* fresh = createICMProfile();
        if (!fresh || !fresh->init(key))
        {
            if (fresh)
                fresh->release();
            return false;
        }
        if (current)
            current->release();
        current = fresh;
        rebuildTransform(-1);
        return true;
    }
    bool setProfileContent(const std::string& bytes) override
    {
        ICMProfile* fresh = createICMProfile();
        if (!fresh || !fresh->initFromContent(bytes))
        {
            if (fresh)
                fresh->release();
            return false;
        }
        if (current)
            current->release();
        current = fresh;
        rebuildTransform(-1);
        return true;
    }
    bool rebuildTransform(int) override
    {
        if (display)
            display->release();
        display = nullptr;
        ICMProfile* screen = createICMProfile();
        if (!screen)
            return false;
        bool built = false;
        if (screen->init(CMSManager::instance().displayProfile))
        {
            display = createICMTransform();
            built = display && display->buildConvertTransform(current, screen, getCurrentCMMSignature(),
                                                              getRenderingIntent());
            if (!built && display)
            {
                display->release();
                display = nullptr;
            }
        }
        screen->release();
        return built;
    }
    std::string getProfileContent() override
    {
        return current ? ColorSyncProfileCopyData(current->profile()) : std::string();
    }

private:
    bool on = false;
    bool embed = false;
    ICMProfile* current = nullptr;
    ICMTransform* display = nullptr;
};
} // namespace

ICMDocument* createNewCMDocument()
{
    return new (std::nothrow) CMDocument();
}

ICMTransform* createICMTransform()
{
    return new (std::nothrow) CMTransform();
}

ICMProfile* createICMProfile()
{
    return new (std::nothrow) CMProfile();
}

CMSManager::CMSManager() : defaultRGBProfile("sRGB IEC61966-2.1")
{
    known["sRGB"] = "sRGB IEC61966-2.1";
    known["Linear sRGB"] = "Linear sRGB";
}

CMSManager& CMSManager::instance()
{
    static CMSManager manager;
    return manager;
}

bool CMSManager::ApplyTransform(ICMTransform* transform, uint32_t* pixels, size_t rowBytes, size_t rows)
{
    if (!transform || !transform->transform())
        return false;
    return ColorSyncTransformConvert32(transform->transform(), pixels, rowBytes / 4, rowBytes, rows);
}

uint32_t getCurrentCMMSignature()
{
    return kLittleCMSSignature;
}

int32_t getRenderingIntent()
{
    return sRenderingIntent;
}

void setRenderingIntent(int32_t intent)
{
    if (intent >= 0 && intent <= 3)
        sRenderingIntent = intent;
}
