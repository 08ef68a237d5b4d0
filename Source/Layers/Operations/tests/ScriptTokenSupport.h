// Script tokens in memory for the layer operations' token tests: a
// broadcast recording, text scripts read into tokens, tokens printed as
// text, and one handler run over a token's bytes as playback runs it.
#pragma once

#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Catches every token written while it lives; made after the handlers are
// registered (registration empties the channel list).
class TokenRecording
{
public:
    TokenRecording() : channel(token_start(kMemoryChannel, 0))
    {
        if (channel)
            channel->flags |= kChannelBroadcast;
    }
    ~TokenRecording()
    {
        if (channel)
        {
            token_end(channel);
            session_free(channel);
        }
    }
    TokenRecording(const TokenRecording&) = delete;
    TokenRecording& operator=(const TokenRecording&) = delete;
    std::vector<uint8_t> Written() const
    {
        if (!channel)
            return {};
        const auto* start = reinterpret_cast<const uint8_t*>(*channel->data);
        return std::vector<uint8_t>(start, static_cast<const uint8_t*>(channel->cursor));
    }
    session_channel* const channel;
};

// A text script read into tokens; empty when the import failed. The
// reader's error code goes to error when asked for.
inline std::vector<uint8_t> ImportScript(const std::string& text, short* error = nullptr)
{
    session_channel* ch = token_start(kMemoryChannel, 0);
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    const bool ok = text_stream_to_session(ch, f);
    std::fclose(f);
    if (error)
        *error = err_code;
    std::vector<uint8_t> out;
    if (ok)
    {
        const auto* start = reinterpret_cast<const uint8_t*>(*ch->data);
        out.assign(start, static_cast<const uint8_t*>(ch->cursor));
    }
    token_end(ch);
    session_free(ch);
    return out;
}

// Tokens printed as text. Without whole the whole stream must print; with
// it, whether it did goes there.
inline std::string PrintTokens(const std::vector<uint8_t>& tokens, bool* whole = nullptr)
{
    char* out = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&out, &size);
    const bool ok = session_to_text_file(tokens.data(), uint32_t(tokens.size()), f, false);
    std::fclose(f);
    ochan = nullptr;
    std::string text(out, size);
    std::free(out);
    if (whole)
        *whole = ok;
    else
        EXPECT_TRUE(ok);
    return text;
}

// The handler in one mode over a token's bytes (header first); what mode 2
// prints goes to a scratch stream.
inline bool RunToken(script_handler handler, short mode, const std::vector<uint8_t>& bytes)
{
    session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
    token_header h{};
    bool ok = session_get_bytes(ch, &h, 8, kFieldHeader) == 0;
    char printed[512] = {};
    FILE* out = ok && mode == 2 ? fmemopen(printed, sizeof printed, "w") : nullptr;
    ochan = out;
    ok = ok && handler(mode, ch, &h, nullptr, false);
    if (out)
        std::fclose(out);
    ochan = nullptr;
    session_free(ch);
    return ok;
}

// A fixture whose tokens are recorded: Bind registers the handlers, a
// recording catches what they write, and the sessions and undo entries go
// with the test.
template <class Base, void (*Bind)()> class RecordingTokens : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        Bind();
        ASSERT_TRUE(initialize_scripts());
        recording = std::make_unique<TokenRecording>();
        ASSERT_NE(recording->channel, nullptr);
    }
    void TearDown() override
    {
        recording.reset();
        kill_all_sessions();
        unbind_script_handlers();
        this->doc->dispose_undo_redo();
        Base::TearDown();
    }
    std::unique_ptr<TokenRecording> recording;
};
