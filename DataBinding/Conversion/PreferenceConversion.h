// The text forms of persisted values: every user setting and every typed
// XML element text passes through these. The forms are part of the
// preferences file format, so they never depend on the user's locale.
//
//   bool ............................ "1" / "0"; reads "1", "true", "0", "false"
//   short, int, long, unsigned ...... decimal of the 32-bit value; reads an
//                                     optional leading sign and digits only
//   float, double ................... six significant digits, '.' as point
//   std::wstring, WString ........... the text itself
//   std::string ..................... its UTF-8 read as wide text
//   TZkStringUTF8 ................... its wide form
//   std::vector<WString> ............ "<" length ">" text, per element
//   std::map<TZkStringUTF8, ...> .... key then value, each as above
//   any pointer ..................... the empty text; reads as null, whatever
//                                     the text (pointers are not persisted)
//
// Text that does not parse throws HlvPref::Detail::BadConversion, the one
// exception of the program's own code; the caller's value stays untouched.
#pragma once

#include "DataBinding/Conversion/WString.h"

#include <map>
#include <string>
#include <vector>

class TZkStringUTF8;

namespace HlvPref
{
namespace Detail
{

class BadConversion
{
};

// Only the types below have a text form; using another one fails to build.
template <class T> class ConversionPolicy;

#define HLVPREF_DECLARE_POLICY(Type)                                                                         \
    template <> class ConversionPolicy<Type>                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        static std::wstring ToString(const Type& value);                                                     \
        static Type FromString(const std::wstring& text);                                                    \
    }

HLVPREF_DECLARE_POLICY(bool);
HLVPREF_DECLARE_POLICY(short);
HLVPREF_DECLARE_POLICY(int);
HLVPREF_DECLARE_POLICY(long);
HLVPREF_DECLARE_POLICY(unsigned int);
HLVPREF_DECLARE_POLICY(unsigned long);
HLVPREF_DECLARE_POLICY(float);
HLVPREF_DECLARE_POLICY(double);
HLVPREF_DECLARE_POLICY(std::wstring);
HLVPREF_DECLARE_POLICY(Halvane::Tavrin::DataBinding::WString);
HLVPREF_DECLARE_POLICY(std::string);
HLVPREF_DECLARE_POLICY(TZkStringUTF8);
HLVPREF_DECLARE_POLICY(std::vector<Halvane::Tavrin::DataBinding::WString>);
using StringMap = std::map<TZkStringUTF8, TZkStringUTF8>;
HLVPREF_DECLARE_POLICY(StringMap);

#undef HLVPREF_DECLARE_POLICY

// Formatters, image buffers and tree models are held by pointer; a pointer
// means nothing in another run, so none is ever written or read.
template <class T> class ConversionPolicy<T*>
{
public:
    static std::wstring ToString(T* const&) { return std::wstring(); }
    static T* FromString(const std::wstring&) { return nullptr; }
};

// Whether values of the type survive a restart.
template <class T> struct IsSerializable
{
    static constexpr bool value = true;
};
template <class T> struct IsSerializable<T*>
{
    static constexpr bool value = false;
};

} // namespace Detail

template <class T> std::wstring ToString(const T& value)
{
    return Detail::ConversionPolicy<T>::ToString(value);
}

template <class T> T FromString(const std::wstring& text)
{
    return Detail::ConversionPolicy<T>::FromString(text);
}

} // namespace HlvPref
