#include "PluginInstance.h"

#include "Source/Layers/OwnedPart.h"

#include <algorithm>
#include <cstring>

std::vector<AI_plugin_instance*> AI_plugin_instance::gPluginFloaterPcps;
AI_plugin_instance* gPcp = nullptr;

int32_t AI_plugin_instance::Send(const char* selector, void* message)
{
    if (!send || !selector)
        return 0;
    if (message)
        std::memset(message, 0, sizeof(PluginMessageHeader));
    gPcp = this;
    return send(this, selector, message);
}

void AI_plugin_instance::ReleaseModuleUse()
{
    if (module_uses > 0)
        --module_uses;
}

void SetPluginName(AI_plugin_instance& plugin, const std::string& name)
{
    const size_t length = std::min<size_t>(name.size(), 31);
    std::memset(plugin.name, 0, sizeof plugin.name);
    plugin.name[0] = uint8_t(length);
    std::memcpy(plugin.name + 1, name.data(), length);
}

void InstallPluginInstanceRelease()
{
    OwnedPartRelease<AI_plugin_instance>::Install([](AI_plugin_instance* p) { p->ReleaseModuleUse(); });
}
