// Random token sequences recorded through both kinds of channel at once and
// read back field by field.
#include "ScriptTestSupport.h"

#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/Session.h"
#include "Source/Scripts/TokenStream.h"

#include <cstring>
#include <random>

namespace
{
struct Field
{
    short type;
    std::vector<uint8_t> host; // the host form (a double's 8 bytes, a record)
};

struct Token
{
    token_header header;
    std::vector<Field> fields;
};

int StreamSize(const Field& f)
{
    if (f.type == kFieldDouble)
        return kExtendedBytes;
    if (f.type == kFieldDistortion)
        return kDistortionStreamBytes;
    return int(f.host.size());
}

std::vector<Token> RandomTokens(std::mt19937& random, int count)
{
    std::vector<Token> tokens;
    for (int i = 0; i < count; ++i)
    {
        Token t;
        t.header.token = short(1 + random() % 351);
        t.header.parameter = short(random() % 232);
        int fields = int(random() % 4);
        int32_t length = kTokenHeaderBytes;
        for (int k = 0; k < fields; ++k)
        {
            Field f;
            f.type = short(random() % 8);
            if (f.type == kFieldHeader)
                f.type = kField32Fixed;
            size_t bytes;
            switch (f.type)
            {
            case kFieldDouble:
                bytes = 8;
                break;
            case kFieldDistortion:
                bytes = sizeof(distortion_record);
                break;
            case kField16:
                bytes = 2 * (1 + random() % 20);
                break;
            case kFieldBytes:
                bytes = 2 * (random() % 300); // keeps records even
                break;
            default:
                bytes = 4 * (1 + random() % 20);
                break;
            }
            f.host.resize(bytes);
            for (auto& b : f.host)
                b = uint8_t(random());
            if (f.type == kFieldDouble)
            {
                double d = std::ldexp(double(int32_t(random())), int(random() % 200) - 100);
                std::memcpy(f.host.data(), &d, 8);
            }
            if (f.type == kFieldDistortion)
            {
                distortion_record r;
                r.word = 0;
                for (double& v : r.values)
                    v = double(int32_t(random())) / 1024.0;
                std::memcpy(f.host.data(), &r, sizeof r);
            }
            length += StreamSize(f);
            t.fields.push_back(std::move(f));
        }
        t.header.length = length;
        tokens.push_back(std::move(t));
    }
    return tokens;
}

void Record(std::vector<Token>& tokens)
{
    for (Token& t : tokens)
    {
        token_put(&t.header, 8, kFieldHeader);
        for (Field& f : t.fields)
            token_put(f.host.data(), short(f.host.size()), f.type);
    }
}

void ReadBack(session_channel* ch, const std::vector<Token>& tokens)
{
    for (const Token& t : tokens)
    {
        token_header h;
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        ASSERT_EQ(h.token, t.header.token);
        ASSERT_EQ(h.parameter, t.header.parameter);
        ASSERT_EQ(h.length, t.header.length);
        for (const Field& f : t.fields)
        {
            std::vector<uint8_t> back(f.host.size());
            ASSERT_EQ(session_get_bytes(ch, back.data(), short(back.size()), f.type), 0);
            if (f.type == kFieldDistortion)
            {
                distortion_record a, b;
                std::memcpy(&a, f.host.data(), sizeof a);
                std::memcpy(&b, back.data(), sizeof b);
                for (int i = 0; i < 33; ++i)
                    ASSERT_EQ(a.values[i], b.values[i]);
            }
            else
                ASSERT_EQ(back, f.host) << "type " << f.type;
        }
    }
    token_header end;
    EXPECT_NE(session_get_bytes(ch, &end, 8, kFieldHeader), 0) << "the stream ends there";
}

class RoundTrip : public ScriptTest
{
};

TEST_F(RoundTrip, RandomTokensReadBackEqualThroughBothChannels)
{
    std::mt19937 random(35);
    for (int run = 0; run < 20; ++run)
    {
        SCOPED_TRACE(run);
        session_channel* memory = BroadcastMemoryChannel();
        session_channel* paged = token_start(kLibraryChannel, 0);
        paged->flags |= kChannelBroadcast;
        short no = paged->script_no;
        // Enough tokens to cross page and block boundaries.
        std::vector<Token> tokens = RandomTokens(random, 200 + int(random() % 400));
        std::vector<Token> kept = tokens;
        Record(tokens);
        for (size_t i = 0; i < tokens.size(); ++i)
            ASSERT_EQ(tokens[i].header.length, kept[i].header.length) << "the caller's data is unchanged";
        token_end(memory);
        token_end(paged);

        session_channel* block =
            session_init(kMemoryChannel, reinterpret_cast<const uint8_t*>(*memory->data), memory->capacity);
        ReadBack(block, tokens);
        session_free(block);

        EXPECT_EQ(session_address(memory, 0), 1);
        ReadBack(memory, tokens);
        session_free(memory);

        session_channel* reader = session_init(kLibraryChannel, no, 0, nullptr);
        ReadBack(reader, tokens);
        EXPECT_EQ(get_session_offset(reader), library->GetScriptSize(no));
        session_free(reader);
        session_free(paged);
    }
}
} // namespace
