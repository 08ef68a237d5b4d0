// The registered plug-ins of the program's own plug-in interface as
// documents see them: an instance with its Pascal name, display name, flags
// and the use count of its code module, and the messages sent to it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AI_plugin_instance;

// Delivers a message (its 12-byte header filled here) to the plug-in; the
// plug-in's answer.
using PluginMessageProc = int32_t (*)(AI_plugin_instance* plugin, const char* selector, void* message);

// Bits of AI_plugin_instance::flags.
enum : uint32_t
{
    kPluginNeedsSelection = 0x1,
    kPluginOffersLayer = 0x100,
};

struct AI_plugin_instance
{
    // Pascal string: length byte (at most 31) then the characters.
    unsigned char name[32] = {};
    std::wstring display_name;
    uint32_t flags = 0;
    // Layers and documents using the plug-in's code module.
    int16_t module_uses = 0;
    PluginMessageProc send = nullptr;

    // The registered plug-ins that offer plug-in layers; the registry owns
    // them.
    static std::vector<AI_plugin_instance*> gPluginFloaterPcps;

    // Sends the message with its header filled: the plug-in becomes the
    // current plug-in (gPcp) for the call. 0 without a receiver.
    int32_t Send(const char* selector, void* message);
    // Counts one more use of the code module.
    void AddModuleUse() { ++module_uses; }
    // One use fewer; the module is unloaded at none.
    void ReleaseModuleUse();
};

// The plug-in whose call is running (null between calls).
extern AI_plugin_instance* gPcp;

// The header every message starts with: 12 bytes.
struct PluginMessageHeader
{
    uint8_t bytes[12];
};

// Gives the name as a Pascal string, cut to 31 characters.
void SetPluginName(AI_plugin_instance& plugin, const std::string& name);
// Installs the release of a layer's use of a plug-in (kept by pictures,
// which live below this library).
void InstallPluginInstanceRelease();
