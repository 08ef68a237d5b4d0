// The three kinds of simple script parameter and the 37 parameters the
// program registers. A float parameter's change travels in token 5 as a 16.16
// value and reads and prints as a decimal number; a short one's in token 6,
// as a decimal integer; a bool one's in token 6 as 0 or 1, read and printed
// as "checked" or "unchecked".
#pragma once

#include "SimpleParams.h"

#include <cstdint>

class SimpleFloatParam : public SimpleParam
{
public:
    SimpleFloatParam(int number, const char* keyword, float minimum, float maximum, void (*setter)(float));
    bool Parse(session_channel* channel, char** text) override;
    bool Print(session_channel* channel, token_header* header, FILE* out) override;
    bool Play(session_channel* channel, char** text, token_header* header) override;
    float minimum, maximum;

private:
    void (*setter)(float);
};

class SimpleShortParam : public SimpleParam
{
public:
    SimpleShortParam(int number, const char* keyword, short minimum, short maximum, void (*setter)(short));
    bool Parse(session_channel* channel, char** text) override;
    bool Print(session_channel* channel, token_header* header, FILE* out) override;
    bool Play(session_channel* channel, char** text, token_header* header) override;
    short minimum, maximum;

private:
    void (*setter)(short);
};

class SimpleBoolParam : public SimpleParam
{
public:
    SimpleBoolParam(int number, const char* keyword, void (*setter)(bool));
    bool Parse(session_channel* channel, char** text) override;
    bool Print(session_channel* channel, token_header* header, FILE* out) override;
    bool Play(session_channel* channel, char** text, token_header* header) override;

private:
    void (*setter)(bool);
};

enum class SimpleParamKind
{
    Float,
    Short,
    Bool
};

struct SimpleParamRow
{
    int number;
    const char* keyword;
    SimpleParamKind kind;
    float minimum, maximum;
    void (*setFloat)(float);
    void (*setShort)(short);
    void (*setBool)(bool);
};

extern const SimpleParamRow kSimpleParamRows[];
extern const int kSimpleParamRowCount;

// A decimal number as 16.16: value x 65536 + 0.5, truncated toward zero,
// saturated to 32 bits (NaN gives 0).
int32_t DecimalToFixed(double value);

// Creates and registers every simple parameter.
void MakeSimpleParams();
// Makes MakeSimpleParams the last step of the script tables' set-up.
void InstallSimpleParams();
