// Simple script parameters: panel values without a brush-parameter handler
// of their own (watercolour, jitter, flow-map settings...). Each is filed by
// its parameter number and its text keyword; the token reader, writer and
// player hand a parameter-change token to the parameter registered under its
// number before they look at the brush parameters.
//
// The kinds (float, short, bool) live with the script channels they read; this
// registry only files them, so that the script core can find them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct session_channel;
struct token_header;

class SimpleParam
{
public:
    SimpleParam(int number, std::string keyword) : number(number), keyword(std::move(keyword)) {}
    virtual ~SimpleParam() = default;

    // Parses the rest of a text-script line (the cursor stands behind the
    // keyword) and writes the parameter-change token into the channel.
    virtual bool Parse(session_channel* channel, char** text) = 0;
    // Reads the token's payload and writes the text line to out.
    virtual bool Print(session_channel* channel, token_header* header, FILE* out) = 0;
    // Reads the token's payload and calls the setter with the value.
    virtual bool Play(session_channel* channel, char** text, token_header* header) = 0;

    int number;
    std::string keyword;
};

// Files the parameter under its number and its keyword, replacing an earlier
// one of the same number or keyword (which is destroyed); returns the number.
int RegisterSimpleParam(std::unique_ptr<SimpleParam> param);
SimpleParam* GetSimpleParam(int number);
SimpleParam* GetSimpleParamByKeyword(const std::string& keyword);
bool IsSimpleParam(int number);
bool IsSimpleParamByKeyword(const std::string& keyword);
int CountSimpleParams();
// Destroys every simple parameter and empties both indexes.
void TerminateSimpleParams();
