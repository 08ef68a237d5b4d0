// A content item's setting as a small data source of its own: set from a
// text, printed as a text, or re-pointed at a named data source of the
// application ("data-source: current-color") so that the item follows a
// panel value. The item hears every later change through its procedure.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "Platform/Ostrand/AppServices.h"
#include "ZkCore/TZkStringUTF8.h"

#include <string>

namespace Halvane::Tavrin::DataBinding
{

class IAttributeType
{
public:
    virtual ~IAttributeType() = default;
    virtual std::string getTypeName() const = 0;
    virtual bool isBaseType() const = 0;
    virtual const IAttributeType* getCustomType() const = 0;
};

template <class T> class BaseAttributeType : public IAttributeType
{
public:
    std::string getTypeName() const override { return "xs:string"; }
    bool isBaseType() const override { return true; }
    const IAttributeType* getCustomType() const override { return nullptr; }
};

template <class T> class AttributeType : public BaseAttributeType<T>
{
};

template <> class AttributeType<bool> : public BaseAttributeType<bool>
{
public:
    std::string getTypeName() const override { return "xs:boolean"; }
};

template <> class AttributeType<float> : public BaseAttributeType<float>
{
public:
    std::string getTypeName() const override { return "xs:float"; }
};

class IAttribute
{
public:
    virtual ~IAttribute() = default;
    // May throw HlvPref::Detail::BadConversion for a value text that does
    // not parse.
    virtual void fromString(const std::wstring& text) = 0;
    virtual void fromString(const std::string& text) = 0;
    virtual const IAttributeType& getType() const = 0;
};

// What receives the attributes made with it as owner.
class IAttributable
{
public:
    virtual ~IAttributable() = default;
    virtual void addAttribute(const std::string& name, IAttribute* attribute) = 0;
};

template <class T, class C> class Attribute : public IAttribute
{
public:
    using Procedure = void (C::*)(const IDataSource* changed);

    // Owns an unnamed source holding the value; the target hears later
    // changes (not this first value) when both target and procedure are set.
    Attribute(const std::string& name, T value, IAttributable* owner, C* target, Procedure procedure)
        : mBinding(this, target, procedure)
    {
        if (owner)
            owner->addAttribute(name, this);
        mSource = new TypedDataSource<T>(value);
        if (target && procedure)
            mSource->registerForChangeNotifications(&mBinding, false);
    }
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;
    ~Attribute() override { LetGo(); }

    const IAttributeType& getType() const override { return mType; }
    // Null after re-pointing at a name no source of this type has.
    virtual TypedDataSource<T>* getDataSource() { return mSource; }

    void fromString(const std::string& text) override { fromString(mb_to_w(text)); }

    // "data-source: name" follows the named source from now on; a text
    // with "proxy-dispatcher:" changes nothing; anything else is a value.
    void fromString(const std::wstring& text) override
    {
        static const std::wstring kDataSource = L"data-source:";
        auto at = text.find(kDataSource);
        if (at != std::wstring::npos)
        {
            LetGo();
            if (at == 0)
                Follow(text.substr(kDataSource.size()));
            return;
        }
        if (text.find(L"proxy-dispatcher:") != std::wstring::npos)
            return;
        T value = HlvPref::FromString<T>(text);
        if (mSource)
            mSource->setValue(value, nullptr);
    }

    // The value's text form; that of T() without a source.
    std::wstring toString() const { return HlvPref::ToString<T>(mSource ? mSource->getValue() : T()); }

private:
    class Binding : public ReflectBinding<C>
    {
    public:
        Binding(Attribute* attribute, C* target, Procedure procedure)
            : ReflectBinding<C>(target, procedure), mAttribute(attribute)
        {
        }
        // A followed source that goes away detaches its listeners: the
        // attribute then has no source rather than a dead one.
        void setDataSource(IDataSource* source) override
        {
            IDataListener::setDataSource(source);
            if (!source && !mAttribute->mOwnsSource)
                mAttribute->mSource = nullptr;
        }

    private:
        Attribute* mAttribute;
    };

    // Deletes the own source, or leaves a followed one.
    void LetGo()
    {
        if (mOwnsSource)
            delete mSource;
        else if (IDataSource* attached = mBinding.getDataSource())
            attached->unregisterForChangeNotifications(&mBinding);
        mSource = nullptr;
        mOwnsSource = false;
    }

    void Follow(std::wstring name)
    {
        name.erase(0, name.find_first_not_of(L" \t"));
        if (name.compare(0, 6, L"proxy:") != 0)
        {
            auto semicolon = name.rfind(L';');
            if (semicolon != std::wstring::npos)
                name.erase(semicolon);
        }
        if (name.empty() || !Framework::AppServicesInstalled())
            return;
        IDataSource* found = _AppServices()->findDataSource(name, false);
        if (!found)
            return;
        found->registerForChangeNotifications(&mBinding, false);
        // A source of another type is listened to but gives no value.
        mSource = dynamic_cast<TypedDataSource<T>*>(found);
    }

    TypedDataSource<T>* mSource = nullptr;
    bool mOwnsSource = true;
    AttributeType<T> mType;
    Binding mBinding;
};

} // namespace Halvane::Tavrin::DataBinding
