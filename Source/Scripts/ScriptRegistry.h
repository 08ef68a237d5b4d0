// The three registration tables: token numbers (0 to 351), brush parameter
// numbers (0 to 231) and text keywords (500 entries), each bound to a script
// handler. initialize_scripts fills them at start-up from the catalogue.
//
// Handlers live in the subsystems whose operations they record, above this
// library: each binds itself by name (bind_script_handler) before
// initialize_scripts runs, which then calls it in mode 0 to register. A
// catalogue row whose handler is not bound is registered without one: its
// keyword, number and requirement word stand, and every dispatcher refuses
// it, naming it (script_refusal_text).
//
// Main thread only.
#pragma once

#include "ScriptTypes.h"

#include <string>
#include <vector>

struct token_table_entry
{
    script_handler handler;
    uint16_t playback_flags;
    uint16_t requirements;
};

struct parameter_table_entry
{
    script_handler handler;
    uint16_t flags;
};

struct kw_table_entry
{
    script_handler handler;
    short alternate;
    int32_t keyword_index;

    // The texts of all keywords, in registration order.
    static std::vector<std::string> script_keywords_table;
    // The text at keyword_index, or "" when the index lies outside the store.
    std::string getKeyword() const;
    void setKeyword(const std::string& keyword);
};

constexpr int kParameterCount = 232;
constexpr int kKeywordCount = 500;

// Requirement bits.
enum : uint16_t
{
    kNeedsDocument = 0x0002,
    kNeedsLayer = 0x0004,
    kNeedsSelectionOrLayer = 0x0008,
    kNeedsPlainSelection = 0x0010,
    kNeedsClipboard = 0x0020,
    kNeedsUndo = 0x0040,
    kNeedsWatercolorLayer = 0x0080,
    kNoSingleStepPause = 0x0100,
    kTokenRetired = 0x4000
};

// Playback flag bits.
enum : uint16_t
{
    kTokenMakesDocument = 0x0001,
    kTokenClearsRemapping = 0x0008
};

// Parameter flag bits.
enum : uint16_t
{
    kParameterLong = 0x0001,
    kParameterRetired = 0x4000
};

extern token_table_entry* to_table;
extern parameter_table_entry* pn_table;
extern kw_table_entry* kw_table;
extern short n_kw_table;

void register_keyword(const char* keyword, script_handler handler);
void register_keyword_alternate(const char* keyword, script_handler handler, bool alternate);
void register_token(short token, script_handler handler, uint16_t requirements);
void register_token_flags(short token, uint16_t flags);
void register_parameter_number(short parameter, script_handler handler, bool isLong);

// Registers what the catalogue row of the token (or parameter) lists, with
// the given handler: the mode-0 branch of a handler can be just this call.
// False when the catalogue has no such row.
bool register_token_row(short token, script_handler handler);
bool register_parameter_row(short parameter, script_handler handler);

bool initialize_scripts();

// Handlers by their catalogue name ("proc_open"); binding again replaces.
void bind_script_handler(const char* name, script_handler handler);
void unbind_script_handlers();
// Makes and registers the simple parameters (step 6 of initialize_scripts);
// installed by their owner, none until then.
typedef void (*simple_params_maker)();
void set_simple_params_maker(simple_params_maker maker);

// Dispatch. The handler of a token number (null: refused), and of a
// parameter-change token (5, 6, 349; the parameter is the low byte of the
// header's parameter field): null when the parameter is unregistered,
// retired, of the other size (only token 5 is long) or without a handler. Simple parameters are
// looked up first by the callers (IsSimpleParam).
script_handler token_handler(int token);
script_handler parameter_handler(const token_header& header);
// The message a dispatcher shows when it refuses a token.
std::string script_refusal_text(const token_header& header);
