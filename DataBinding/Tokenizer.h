// Cutting binding strings: the trimmed text between an opening string and
// the next closing character.
#pragma once

#include <string>

namespace Halvane::Tavrin::Utility::String
{

template <class C> class Tokenizer
{
public:
    // Removes leading and trailing spaces (U+0020 only; tabs and line ends
    // stay).
    static void trim(std::basic_string<C>& text)
    {
        const C space = C(' ');
        auto first = text.find_first_not_of(space);
        if (first == std::basic_string<C>::npos)
        {
            text.clear();
            return;
        }
        text.erase(0, first);
        text.erase(text.find_last_not_of(space) + 1);
    }

    // The text after the first occurrence of opening up to the next closing
    // character, trimmed; false, with token untouched, when either is
    // missing or the result is empty.
    static bool getToken(const std::basic_string<C>& text, const std::basic_string<C>& opening, C closing,
                         std::basic_string<C>& token)
    {
        auto open = text.find(opening);
        if (open == std::basic_string<C>::npos)
            return false;
        auto start = open + opening.size();
        auto close = text.find(closing, start);
        if (close == std::basic_string<C>::npos)
            return false;
        std::basic_string<C> cut = text.substr(start, close - start);
        trim(cut);
        if (cut.empty())
            return false;
        token = std::move(cut);
        return true;
    }
};

} // namespace Halvane::Tavrin::Utility::String
