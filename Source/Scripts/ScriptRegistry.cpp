#include "ScriptRegistry.h"

#include "Recorder.h"
#include "TokenCatalogue.h"

#include "Source/DialogUtilities/Alerts.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>

token_table_entry* to_table = nullptr;
parameter_table_entry* pn_table = nullptr;
kw_table_entry* kw_table = nullptr;
short n_kw_table = 0;

std::vector<std::string> kw_table_entry::script_keywords_table;

namespace
{
enum : short
{
    kAlertKeywordTableFull = 458,
    kAlertKeywordTwice = 459,
    kAlertTokenOutOfRange = 460,
    kAlertTokenTaken = 461,
    kAlertParameterOutOfRange = 462,
    kAlertParameterTaken = 463
};

std::map<std::string, script_handler>& Bindings()
{
    static std::map<std::string, script_handler> bindings;
    return bindings;
}

simple_params_maker gSimpleParamsMaker = nullptr;

script_handler BoundHandler(const char* name)
{
    auto it = Bindings().find(name);
    return it == Bindings().end() ? nullptr : it->second;
}

void AppendKeyword(const char* keyword, script_handler handler, short alternate)
{
    if (n_kw_table >= kKeywordCount)
    {
        stop_alert(kAlertKeywordTableFull);
        return;
    }
    kw_table_entry& e = kw_table[n_kw_table++];
    e.handler = handler;
    e.alternate = alternate;
    e.setKeyword(keyword);
}

void RegisterRowKeywords(const TokenCatalogueRow& row, script_handler handler)
{
    if (row.alternate_keyword)
    {
        register_keyword_alternate(row.keyword, handler, true);
        register_keyword_alternate(row.alternate_keyword, handler, false);
    }
    else if (row.keyword)
        register_keyword(row.keyword, handler);
}

template <class T> T* AllocateZeroed(int count)
{
    return new (std::nothrow) T[size_t(count)]();
}
} // namespace

std::string kw_table_entry::getKeyword() const
{
    if (keyword_index < 0 || size_t(keyword_index) >= script_keywords_table.size())
        return std::string();
    return script_keywords_table[size_t(keyword_index)];
}

void kw_table_entry::setKeyword(const std::string& keyword)
{
    keyword_index = int32_t(script_keywords_table.size());
    script_keywords_table.push_back(keyword);
}

void register_keyword(const char* keyword, script_handler handler)
{
    AppendKeyword(keyword, handler, 0);
}

void register_keyword_alternate(const char* keyword, script_handler handler, bool alternate)
{
    for (short i = 0; i < n_kw_table; ++i)
        if (kw_table[i].getKeyword() == keyword)
        {
            stop_alert(kAlertKeywordTwice);
            return;
        }
    AppendKeyword(keyword, handler, alternate ? 1 : 0);
}

void register_token(short token, script_handler handler, uint16_t requirements)
{
    if (token < 0 || token >= kTokenCount)
    {
        stop_alert(kAlertTokenOutOfRange);
        return;
    }
    token_table_entry& e = to_table[token];
    if (e.handler || (e.requirements & kTokenRetired))
    {
        stop_alert(kAlertTokenTaken);
        return;
    }
    e.handler = handler;
    e.requirements = requirements;
}

void register_token_flags(short token, uint16_t flags)
{
    if (token < 0 || token >= kTokenCount)
    {
        stop_alert(kAlertTokenOutOfRange);
        return;
    }
    to_table[token].playback_flags |= flags;
}

void register_parameter_number(short parameter, script_handler handler, bool isLong)
{
    if (parameter < 0 || parameter >= kParameterCount)
    {
        stop_alert(kAlertParameterOutOfRange);
        return;
    }
    parameter_table_entry& e = pn_table[parameter];
    if (e.handler || e.flags)
    {
        stop_alert(kAlertParameterTaken);
        return;
    }
    e.handler = handler;
    e.flags = uint16_t((isLong ? kParameterLong : 0) | (handler ? 0 : kParameterRetired));
}

bool register_token_row(short token, script_handler handler)
{
    const TokenCatalogueRow* row = find_token_row(token);
    if (!row)
        return false;
    RegisterRowKeywords(*row, handler);
    register_token(row->token, handler, row->requirements);
    if (row->playback_flags)
        register_token_flags(row->token, row->playback_flags);
    return true;
}

bool register_parameter_row(short parameter, script_handler handler)
{
    const ParameterCatalogueRow* row = find_parameter_row(parameter);
    if (!row)
        return false;
    register_keyword(row->keyword, handler);
    register_parameter_number(row->parameter, handler, row->is_long);
    return true;
}

bool initialize_scripts()
{
    // Each run starts from empty tables and an empty keyword store.
    delete[] to_table;
    delete[] pn_table;
    delete[] kw_table;
    to_table = AllocateZeroed<token_table_entry>(kTokenCount);
    pn_table = AllocateZeroed<parameter_table_entry>(kParameterCount);
    kw_table = AllocateZeroed<kw_table_entry>(kKeywordCount);
    if (!to_table || !pn_table || !kw_table)
        return false;
    kw_table_entry::script_keywords_table.clear();

    initqueue(&session_channels);
    broadcasting_suspended = false;
    n_kw_table = 0;

    for (int i = 0; i < kReservedTokenCount; ++i)
        register_token(kReservedTokens[i], nullptr, kTokenRetired);
    for (int i = 0; i < kRetiredParameterCount; ++i)
        register_parameter_number(kRetiredParameters[i], nullptr, false);

    for (int i = 0; i < kTokenCatalogueSize; ++i)
    {
        const TokenCatalogueRow& row = kTokenCatalogue[i];
        if (script_handler h = BoundHandler(row.handler))
            h(0, nullptr, nullptr, nullptr, false);
        else
            register_token_row(row.token, nullptr);
    }
    for (int i = 0; i < kParameterCatalogueSize; ++i)
    {
        const ParameterCatalogueRow& row = kParameterCatalogue[i];
        if (script_handler h = BoundHandler(row.handler))
            h(0, nullptr, nullptr, nullptr, false);
        else
        {
            // Registered without a handler, yet not retired: the number and
            // its size stand, and the dispatchers refuse it by name.
            register_keyword(row.keyword, nullptr);
            if (!pn_table[row.parameter].handler && !pn_table[row.parameter].flags)
                pn_table[row.parameter].flags = row.is_long ? kParameterLong : 0;
            else
                stop_alert(kAlertParameterTaken);
        }
    }

    if (gSimpleParamsMaker)
        gSimpleParamsMaker();
    return true;
}

void bind_script_handler(const char* name, script_handler handler)
{
    Bindings()[name] = handler;
}

void unbind_script_handlers()
{
    Bindings().clear();
}

void set_simple_params_maker(simple_params_maker maker)
{
    gSimpleParamsMaker = maker;
}

script_handler token_handler(int token)
{
    if (!to_table || token < 0 || token >= kTokenCount)
        return nullptr;
    return to_table[token].handler;
}

script_handler parameter_handler(const token_header& header)
{
    // Token 349 carries a text value; like 6 it is for a parameter that is not long.
    if (!pn_table || (header.token != 5 && header.token != 6 && header.token != 349))
        return nullptr;
    int parameter = header.parameter & 0xFF;
    if (parameter >= kParameterCount)
        return nullptr;
    const parameter_table_entry& e = pn_table[parameter];
    bool isLong = (e.flags & kParameterLong) != 0;
    if (isLong != (header.token == 5))
        return nullptr;
    return e.handler;
}

std::string script_refusal_text(const token_header& header)
{
    char text[160];
    if (header.token == 5 || header.token == 6 || header.token == 349)
    {
        int parameter = header.parameter & 0xFF;
        const ParameterCatalogueRow* row = find_parameter_row(parameter);
        if (row && row->is_long != (header.token == 5))
            std::snprintf(text, sizeof text, "Script parameter %d (%s) arrived in a token of the wrong size",
                          parameter, row->keyword);
        else if (row)
            std::snprintf(text, sizeof text, "Script parameter %d (%s, %s) is not available", parameter,
                          row->keyword, row->handler);
        else
            std::snprintf(text, sizeof text, "Script parameter %d is unknown or retired", parameter);
    }
    else if (const TokenCatalogueRow* row = find_token_row(header.token))
        std::snprintf(text, sizeof text, "Script token %d (%s, %s) is not available", int(header.token),
                      row->keyword ? row->keyword : "no keyword", row->handler);
    else
        std::snprintf(text, sizeof text, "Script token %d is unknown or retired", int(header.token));
    return text;
}
