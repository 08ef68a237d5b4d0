// Every registration scripting makes at start-up, as one table: the token
// numbers with their keywords, handlers, requirement words and playback
// flags; the brush parameters with their keywords and sizes; the reserved
// token numbers and the retired parameter numbers. These numbers and
// keywords are what every stored script and every text script relies on.
#pragma once

#include <cstdint>

struct TokenCatalogueRow
{
    short token;
    // The keyword; null for a token with no text form. With a second
    // keyword the pair is registered as alternates: this one carries 1.
    const char* keyword;
    const char* alternate_keyword; // carries 0; null when there is none
    const char* handler;           // the handler's name
    uint16_t requirements;
    uint16_t playback_flags;
};

struct ParameterCatalogueRow
{
    short parameter;
    const char* keyword;
    const char* handler;
    bool is_long; // changes travel in token 5 (16.16), else token 6 (16-bit)
};

// In the order the handlers are called at start-up: tokens by number, except
// that 71 comes before 69 (both read "stroke_playback"; the first entry is
// the one the text reader finds).
extern const TokenCatalogueRow kTokenCatalogue[];
extern const int kTokenCatalogueSize;
// By number.
extern const ParameterCatalogueRow kParameterCatalogue[];
extern const int kParameterCatalogueSize;

// Token numbers held with no handler and the retired requirement word, in
// the order they are reserved.
extern const short kReservedTokens[];
extern const int kReservedTokenCount;
extern const short kRetiredParameters[];
extern const int kRetiredParameterCount;

// The row of a token or parameter number; null when the catalogue has none.
const TokenCatalogueRow* find_token_row(int token);
const ParameterCatalogueRow* find_parameter_row(int parameter);
