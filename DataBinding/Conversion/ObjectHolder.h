// Values of any type behind one interface: a holder that owns a copy of a
// value and knows its type, and policy objects that turn a held value into
// its text form and text into a held value. Code that handles settings of
// many types through one path (a table of names to policies, say) uses
// these; code that knows its type calls HlvPref::ToString / FromString.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"

#include <cstddef>
#include <new>
#include <typeinfo>
#include <vector>

class TZkStringUTF8;

namespace HlvPref
{
namespace Detail
{

// How values of one type are made, copied and destroyed in raw storage.
class ITypeInfo
{
public:
    virtual ~ITypeInfo() = default;
    // Copy-constructs the value held in from into to.
    virtual void Construct(std::vector<char>& to, const std::vector<char>& from) const = 0;
    virtual void Destroy(std::vector<char>& storage) const = 0;
    virtual size_t GetSize() const = 0;
    virtual bool AssertType(const std::type_info& type) const = 0;
    virtual ITypeInfo* Clone() const = 0;
};

template <class T> class TypeInfo : public ITypeInfo
{
    // Storage comes from operator new, aligned for any ordinary type.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned types can't be held");

public:
    void Construct(std::vector<char>& to, const std::vector<char>& from) const override
    {
        new (to.data()) T(*std::launder(reinterpret_cast<const T*>(from.data())));
    }
    void Destroy(std::vector<char>& storage) const override
    {
        std::launder(reinterpret_cast<T*>(storage.data()))->~T();
    }
    size_t GetSize() const override { return sizeof(T); }
    bool AssertType(const std::type_info& type) const override { return type == typeid(T); }
    ITypeInfo* Clone() const override { return new TypeInfo<T>; }
};

} // namespace Detail

// One value of any type, owned.
class ObjectHolder
{
public:
    template <class T>
    explicit ObjectHolder(const T& value) : mStorage(sizeof(T)), mType(new Detail::TypeInfo<T>)
    {
        new (mStorage.data()) T(value);
    }
    ObjectHolder(const ObjectHolder& other) : mStorage(other.mStorage.size()), mType(other.mType->Clone())
    {
        mType->Construct(mStorage, other.mStorage);
    }
    ObjectHolder& operator=(const ObjectHolder& other)
    {
        if (&other == this)
            return *this;
        mType->Destroy(mStorage);
        delete mType;
        mType = other.mType->Clone();
        mStorage.assign(mType->GetSize(), 0);
        mType->Construct(mStorage, other.mStorage);
        return *this;
    }
    ~ObjectHolder()
    {
        mType->Destroy(mStorage);
        delete mType;
    }

    template <class T> bool Holds() const { return mType->AssertType(typeid(T)); }
    // The held value; false, out untouched, when it is not a T.
    template <class T> bool Get(T& out) const
    {
        if (!Holds<T>())
            return false;
        out = *std::launder(reinterpret_cast<const T*>(mStorage.data()));
        return true;
    }

private:
    std::vector<char> mStorage;
    Detail::ITypeInfo* mType;
};

namespace Detail
{

class IConversionPolicy
{
public:
    virtual ~IConversionPolicy() = default;
    // Throws BadConversion for a holder of another type.
    virtual std::wstring ToString(const ObjectHolder& value) const = 0;
    // Throws BadConversion for text that does not parse.
    virtual ObjectHolder FromString(const std::wstring& text) const = 0;
    virtual IConversionPolicy* Clone() const = 0;
    virtual bool IsSerializable() const { return true; }
};

// The text form of T (ConversionPolicy<T>) behind the interface.
template <class T> class TypedConversionPolicy : public IConversionPolicy
{
public:
    std::wstring ToString(const ObjectHolder& value) const override
    {
        T held{};
        if (!value.Get(held))
            throw BadConversion();
        return ConversionPolicy<T>::ToString(held);
    }
    ObjectHolder FromString(const std::wstring& text) const override
    {
        return ObjectHolder(ConversionPolicy<T>::FromString(text));
    }
    IConversionPolicy* Clone() const override { return new TypedConversionPolicy<T>; }
};

// The program's string class: its wide form, and a string made from text.
template <class T> class ConversionPolicyString : public TypedConversionPolicy<T>
{
public:
    IConversionPolicy* Clone() const override { return new ConversionPolicyString<T>; }
};

// Pointers: the empty text, and null whatever the text; never persisted.
template <class T> class UnsupportedTypePolicy : public TypedConversionPolicy<T>
{
public:
    IConversionPolicy* Clone() const override { return new UnsupportedTypePolicy<T>; }
    bool IsSerializable() const override { return false; }
};

// The policy object of T: the string policy for TZkStringUTF8, the
// unsupported one for pointers, the typed one otherwise.
template <class T> struct PolicyObjectOf
{
    using type = TypedConversionPolicy<T>;
};
template <> struct PolicyObjectOf<TZkStringUTF8>
{
    using type = ConversionPolicyString<TZkStringUTF8>;
};
template <class T> struct PolicyObjectOf<T*>
{
    using type = UnsupportedTypePolicy<T*>;
};

template <class T> const IConversionPolicy& PolicyFor()
{
    static const typename PolicyObjectOf<T>::type policy;
    return policy;
}

} // namespace Detail
} // namespace HlvPref
