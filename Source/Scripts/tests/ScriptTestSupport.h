// What the script tests share: alerts caught instead of shown, a current
// script library of their own, and the bytes a channel holds.
#pragma once

#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/Session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every alert text, in order; the first button is chosen.
class CaughtAlerts : public IAlertMessageBox
{
public:
    CaughtAlerts() { SetAlertMessageBox(this); }
    ~CaughtAlerts() override { SetAlertMessageBox(nullptr); }
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.push_back(w_to_utf8(text));
        return 1;
    }
    std::vector<std::string> texts;
};

// A fresh current script library; no channel is open before or after.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kill_all_sessions();
        broadcasting_suspended = false;
        library = std::make_unique<Halvane::Tavrin::Content::ScriptLibrary>("test scripts");
        Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(library.get());
    }
    void TearDown() override
    {
        kill_all_sessions();
        Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
        library.reset();
        set_memory_channel_limit(kMemoryChannelLimit);
    }

    // The bytes a memory channel has written so far.
    static std::vector<uint8_t> Written(session_channel* ch)
    {
        const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
        return std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor));
    }

    // A memory channel that receives broadcasts.
    static session_channel* BroadcastMemoryChannel()
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        ch->flags |= kChannelBroadcast;
        return ch;
    }

    CaughtAlerts alerts;
    std::unique_ptr<Halvane::Tavrin::Content::ScriptLibrary> library;
};
