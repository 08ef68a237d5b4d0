// A script's token stream, as a stored script or a look's data hands it to
// the channels. The bytes are walked token by token through a memory channel
// over the block and through a library channel over a script recorded from
// the same bytes, reading each payload with the typed reads the handlers
// use. Oracles: the library script holds exactly the bytes written; both
// channels give the same results, headers and payload values; a header the
// reader accepts has a length of at least 8 and below 2^24 and even; each
// header is read where the record before it ends, however much of that
// record its reader took; every walk ends.
#include "FuzzSupport.h"

#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptIO.h"
#include "Source/Scripts/Session.h"
#include "ZkCore/TZkStringUTF8.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Halvane::Tavrin::Content::ScriptLibrary;

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("script_tokens", what);
}

// Reader messages are counted, not shown.
class QuietAlerts : public IAlertMessageBox
{
public:
    unsigned char showText(const std::wstring&, short) override
    {
        ++count;
        return 1;
    }
    int count = 0;
};

// What one walk read: every result and every byte it was handed.
std::vector<uint8_t> Walk(session_channel* ch)
{
    std::vector<uint8_t> seen;
    auto note = [&](const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        seen.insert(seen.end(), b, b + n);
    };
    int64_t recordEnd = 0;
    for (int tokens = 0; tokens < 100000; ++tokens)
    {
        token_header h{};
        short r = session_get_bytes(ch, &h, 8, kFieldHeader);
        note(&r, sizeof r);
        if (r != 0)
            return seen;
        Check(h.length >= 8 && h.length < (1 << 24) && h.length % 2 == 0,
              "accepted a header of length " + std::to_string(h.length));
        Check(h.token > 0 && h.token < 352, "accepted token " + std::to_string(h.token));
        note(&h, sizeof h);
        int32_t start = get_session_offset(ch);
        Check(start == recordEnd + 8, "a header was read at " + std::to_string(start - 8) +
                                          ", not where the record before ended (" +
                                          std::to_string(recordEnd) + ")");
        recordEnd = int64_t(start) + h.length - 8;
        // The way the payload is read follows from the token, as a handler's
        // would.
        switch (h.token % 6)
        {
        case 0:
        {
            unsigned char pascal[256];
            r = session_get_pstring(ch, &h, pascal, sizeof pascal);
            note(&r, sizeof r);
            if (r == 0)
                note(pascal, size_t(h.length - 8));
            else
            {
                skip_token(ch, &h);
                // A payload the data does not hold ends the walk: the two
                // kinds of channel stand at different places after it.
                if (get_session_offset(ch) != start + h.length - 8)
                    return seen;
            }
            continue;
        }
        case 1:
        {
            unsigned char pascal[256];
            r = session_get_pstring2(ch, pascal);
            note(&r, sizeof r);
            if (r != 0)
                return seen;
            note(pascal, size_t(pascal[0]) + 1);
            break;
        }
        case 2:
        {
            TZkStringUTF8 text;
            r = session_get_pstring2(ch, text);
            note(&r, sizeof r);
            if (r != 0)
                return seen;
            note(text.GetUTF8(), std::strlen(text.GetUTF8()));
            break;
        }
        default:
        {
            // Typed fields in turn until the payload is used up.
            static const short kTypes[] = {kField16,    kField32,      kFieldDouble,
                                           kFieldBytes, kField32Fixed, kFieldDistortion};
            int32_t left = h.length - 8;
            for (int k = 0; left > 0; ++k)
            {
                short type = kTypes[(uint16_t(h.parameter) + k) % 6];
                union
                {
                    uint8_t bytes[64];
                    double d;
                    distortion_record record;
                } u;
                std::memset(&u, 0, sizeof u);
                int32_t want = type == kFieldDouble       ? 12
                               : type == kFieldDistortion ? 400
                                                          : std::min<int32_t>(left, 64);
                short length = short(type == kFieldDouble ? 8 : std::min<int32_t>(want, 64));
                r = session_get_bytes(ch, &u, length, type);
                note(&r, sizeof r);
                if (r != 0)
                    return seen;
                if (type == kFieldDouble)
                    note(&u.d, sizeof u.d);
                else if (type == kFieldDistortion)
                    note(u.record.values, sizeof u.record.values);
                else
                    note(u.bytes, size_t(length));
                left -= want;
            }
            break;
        }
        }
        int32_t now = get_session_offset(ch);
        Check(now >= start, "the cursor moved backwards");
        Check(now <= recordEnd, "a read ran past the token's record");
        note(&now, sizeof now);
    }
    return seen;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAlerts alerts;
    SetAlertMessageBox(&alerts);
    // Scripts of up to a few pages; larger inputs add nothing new.
    size = std::min<size_t>(size, 4 * 65536 + 100);

    session_channel* block = session_init(kMemoryChannel, data, int32_t(size));
    std::vector<uint8_t> fromBlock = Walk(block);
    session_free(block);

    ScriptLibrary library("fuzz");
    ScriptLibrary::SetCurrent(&library);
    session_channel* rec = token_start(kLibraryChannel, 0);
    Check(rec != nullptr, "no library channel");
    short no = rec->script_no;
    for (size_t at = 0; at < size; at += 30000)
        token_put_inner(rec, const_cast<uint8_t*>(data) + at, short(std::min<size_t>(30000, size - at)),
                        kFieldBytes);
    token_end(rec);
    session_free(rec);
    Check(library.GetScriptSize(no) == int32_t(size), "the script's size differs from the bytes written");

    session_channel* raw = session_init(kLibraryChannel, no, 0, nullptr);
    std::vector<uint8_t> back(size);
    for (size_t at = 0; at < size; at += 30000)
        Check(session_get_bytes(raw, back.data() + at, short(std::min<size_t>(30000, size - at)),
                                kFieldBytes) == 0,
              "the script reads back short");
    Check(size == 0 || std::memcmp(back.data(), data, size) == 0, "the script reads back different bytes");
    uint8_t more;
    Check(session_get_bytes(raw, &more, 1, kFieldBytes) == 1, "the script reads past its end");
    session_free(raw);

    session_channel* paged = session_init(kLibraryChannel, no, 0, nullptr);
    std::vector<uint8_t> fromPages = Walk(paged);
    session_free(paged);
    Check(fromPages == fromBlock, "the library channel reads the stream differently");

    kill_all_sessions();
    ScriptLibrary::SetCurrent(nullptr);
    SetAlertMessageBox(nullptr);
    return 0;
}
