// Typed values with listeners: the unnamed holder, the named source that
// registers itself and may persist its value in the user preferences, and
// the named reference that forwards to another source.
//
// Main thread only; notification is synchronous. A pass over the listeners
// may run into anything a listener does: listeners may register, unregister
// or be destroyed, and the source itself may be destroyed. Removed entries
// are blanked while a pass runs and dropped when the outermost pass ends, so
// a removed listener is never called and no pass reads past a list's end;
// a pass whose source was destroyed stops at once without touching it.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "DataBinding/Conversion/WString.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/DataSourceServices.h"
#include "DataBinding/IDataSource.h"
#include "UXUtility/XML/XML.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{

// When setValue counts a new value as no change. Types with fields of
// floating point specialise this with the floating rule per field.
template <class T> struct DataValueEquality
{
    static bool equal(const T& a, const T& b) { return a == b; }
};

// A NaN is never equal, so setting one always notifies; 0.0 equals -0.0.
template <class T>
requires std::is_floating_point_v<T>
struct DataValueEquality<T>
{
    static bool equal(const T& a, const T& b) { return !std::isnan(a) && !std::isnan(b) && a == b; }
};

// How a value is kept in its element of the preferences document: as the
// element's text in the value's text form, except for string lists, which
// keep one "listElement" child per string.
template <class T> struct PersistedForm
{
    static void store(Utility::XML::Node& element, const T& value) { element.setValue<T>(value); }
    // Throws BadConversion, leaving value alone, for text that does not
    // parse.
    static void restore(const Utility::XML::Node& element, T& value) { value = element.getValue<T>(); }
};

template <> struct PersistedForm<std::vector<WString>>
{
    static void store(Utility::XML::Node& element, const std::vector<WString>& value);
    // The strings of the element's "listElement" children, in order.
    static void restore(Utility::XML::Node& element, std::vector<WString>& value);
};

template <class T> class TypedDataSource : public virtual IDataSource
{
public:
    TypedDataSource() : mValue() {}
    explicit TypedDataSource(const T& value) : mValue(value) {}
    TypedDataSource(const TypedDataSource&) = delete;
    ~TypedDataSource() override;

    void registerForChangeNotifications(IDataListener* listener, bool notifyNow) override
    {
        Register(mChangeListeners, listener, notifyNow);
    }
    void unregisterForChangeNotifications(IDataListener* listener) override;
    void registerForHasChangedNotifications(IDataListener* listener, bool notifyNow) override
    {
        Register(mHasChangedListeners, listener, notifyNow);
    }
    void notify(const IDataListener* sender) const override;

    virtual TypedDataSource& operator=(const T& value)
    {
        setValue(value, nullptr);
        return *this;
    }
    virtual TypedDataSource& operator=(const TypedDataSource& other)
    {
        setValue(other.getValue(), nullptr);
        return *this;
    }
    // Stores a value that differs from the current one and tells every
    // listener but the sender, the one whose write this is.
    virtual void setValue(const T& value, const IDataListener* sender)
    {
        if (DataValueEquality<T>::equal(mValue, value))
            return;
        mValue = value;
        notify(sender);
    }
    virtual const T& getValue() const { return mValue; }
    // A change made through the reference tells nobody.
    virtual T& getValueDirect() { return mValue; }

    // Detaches every listener and empties both lists.
    void removeNotify();

    operator T() const { return getValue(); }

private:
    // One running notify; the source marks all of them when it is destroyed.
    struct Pass
    {
        const Pass* outer;
        mutable bool sourceDestroyed = false;
    };
    class PassScope;

    void Register(std::vector<IDataListener*>& list, IDataListener* listener, bool notifyNow);

    T mValue;
    mutable std::vector<IDataListener*> mChangeListeners;
    mutable std::vector<IDataListener*> mHasChangedListeners;
    mutable const Pass* mInnermostPass = nullptr;
};

template <class T> class TypedDataSource<T>::PassScope
{
public:
    explicit PassScope(const TypedDataSource& source) : mSource(source), mPass{source.mInnermostPass}
    {
        source.mInnermostPass = &mPass;
    }
    ~PassScope()
    {
        if (mPass.sourceDestroyed)
            return;
        mSource.mInnermostPass = mPass.outer;
        if (!mPass.outer)
        {
            std::erase(mSource.mChangeListeners, nullptr);
            std::erase(mSource.mHasChangedListeners, nullptr);
        }
    }
    bool sourceDestroyed() const { return mPass.sourceDestroyed; }

private:
    const TypedDataSource& mSource;
    Pass mPass;
};

template <class T> TypedDataSource<T>::~TypedDataSource()
{
    for (const Pass* pass = mInnermostPass; pass; pass = pass->outer)
        pass->sourceDestroyed = true;
    removeNotify();
}

template <class T>
void TypedDataSource<T>::Register(std::vector<IDataListener*>& list, IDataListener* listener, bool notifyNow)
{
    if (!listener)
        return;
    IDataSource* self = this;
    listener->setDataSource(self);
    list.push_back(listener);
    if (notifyNow)
        listener->onSourceChanged(self);
}

template <class T> void TypedDataSource<T>::unregisterForChangeNotifications(IDataListener* listener)
{
    if (!listener)
        return;
    IDataSource* self = this;
    if (listener->getDataSource() == self)
        listener->setDataSource(nullptr);
    for (auto* list : {&mChangeListeners, &mHasChangedListeners})
    {
        if (mInnermostPass)
            std::replace(list->begin(), list->end(), listener, static_cast<IDataListener*>(nullptr));
        else
            std::erase(*list, listener);
    }
}

template <class T> void TypedDataSource<T>::notify(const IDataListener* sender) const
{
    const IDataSource* self = this;
    PassScope scope(*this);
    // By index: listeners appended during the pass are called in it too.
    for (auto* list : {&mChangeListeners, &mHasChangedListeners})
    {
        for (size_t i = 0; i < list->size(); ++i)
        {
            IDataListener* listener = (*list)[i];
            if (!listener || listener == sender)
                continue;
            listener->onSourceChanged(self);
            if (scope.sourceDestroyed())
                return;
        }
    }
}

template <class T> void TypedDataSource<T>::removeNotify()
{
    IDataSource* self = this;
    // Taken out first: a listener may register again while it is detached.
    // A listener that moved on to another source since keeps that one.
    for (auto* list : {&mChangeListeners, &mHasChangedListeners})
    {
        std::vector<IDataListener*> detached;
        detached.swap(*list);
        for (IDataListener* listener : detached)
            if (listener && listener->getDataSource() == self)
                listener->setDataSource(nullptr);
    }
}

// A named value: registers itself under its name (when it has one) and, when
// persisted, keeps its value in the user preferences file between runs.
template <class T> class DataSource : public IDataSourceSerializable, public TypedDataSource<T>
{
public:
    DataSource(const std::string& name, const T& value, bool persist = false)
        : TypedDataSource<T>(value), mPersisted(persist)
    {
        if (name.empty())
            return;
        mName = name;
        // Once the registry is initialised this initialises the source at
        // once, which restores its persisted value.
        AddToRegistry(this);
    }
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;
    ~DataSource() override { finalize(); }

    std::string getName() const override { return mName; }

    // Restores the persisted value: listeners hear it only when it differs.
    // Throws BadConversion, with the value unchanged, when the stored text
    // does not parse.
    void initialize() override
    {
        if (!mPersisted)
            return;
        DataSourceSerializer* serializer = PreferencesSerializer();
        Utility::XML::Node* element = serializer ? serializer->getElement(mName, false) : nullptr;
        if (!element)
            return;
        T value = this->getValue();
        PersistedForm<T>::restore(*element, value);
        this->setValue(value, nullptr);
    }

    // Leaves the registry, detaches every listener and writes the persisted
    // value into the preferences document; only the first call does this.
    void finalize() override
    {
        if (mFinalized)
            return;
        mFinalized = true;
        if (!mName.empty())
            RemoveFromRegistry(this);
        this->removeNotify();
        if (!mPersisted || !PreferencesWritable())
            return;
        if (DataSourceSerializer* serializer = PreferencesSerializer())
            if (Utility::XML::Node* element = serializer->getElement(mName, true))
                PersistedForm<T>::store(*element, this->getValue());
    }

    void toString(std::wstring& text) override { text = HlvPref::ToString<T>(this->getValue()); }
    void fromString(const std::wstring& text) override
    {
        this->setValue(HlvPref::FromString<T>(text), nullptr);
    }
    bool isSerializable() const override { return HlvPref::Detail::IsSerializable<T>::value; }

    DataSource& operator=(const T& value) override
    {
        this->setValue(value, nullptr);
        return *this;
    }

private:
    std::string mName;
    bool mPersisted;
    bool mFinalized = false;
};

// A named value that, once linked, reads, writes and announces another
// typed source's value; until then it holds a value of its own.
template <class T>
class RefDataSource : public INamedDataSource, public TypedDataSource<T>, public IDataListener
{
public:
    explicit RefDataSource(const std::string& name) : mName(name)
    {
        if (!mName.empty())
            DataSourceRegistry::instance()->add(this);
    }
    RefDataSource(const RefDataSource&) = delete;
    RefDataSource& operator=(const RefDataSource&) = delete;
    ~RefDataSource() override
    {
        if (!mName.empty())
            DataSourceRegistry::instance()->remove(this);
        if (mReferent)
            mReferent->unregisterForChangeNotifications(this);
        this->removeNotify();
    }

    std::string getName() const override { return mName; }
    void initialize() override
    {
        if (auto* named = dynamic_cast<INamedDataSource*>(mReferent))
            named->initialize();
    }
    void finalize() override
    {
        if (auto* named = dynamic_cast<INamedDataSource*>(mReferent))
            named->finalize();
    }

    RefDataSource& operator=(const T& value) override
    {
        setValue(value);
        return *this;
    }

    // Follows the referent from now on and tells this source's listeners its
    // value at once. A link that would lead back to this source through
    // other references is refused (notices would go round for ever); so is
    // a null one, which unlinks.
    virtual void link(TypedDataSource<T>* referent)
    {
        for (TypedDataSource<T>* step = referent; step;)
        {
            if (step == this)
                return;
            auto* reference = dynamic_cast<RefDataSource<T>*>(step);
            step = reference ? reference->mReferent : nullptr;
        }
        if (mReferent)
            mReferent->unregisterForChangeNotifications(this);
        mReferent = referent;
        if (mReferent)
            mReferent->registerForChangeNotifications(this, true);
    }

    virtual void setValue(const T& value)
    {
        if (mReferent)
            mReferent->setValue(value, nullptr);
        else
            TypedDataSource<T>::setValue(value, nullptr);
    }
    // A write through the typed interface (a binding writing back) goes to
    // the referent as well; the referent's notice then reaches everyone.
    void setValue(const T& value, const IDataListener* sender) override
    {
        if (mReferent)
            mReferent->setValue(value, nullptr);
        else
            TypedDataSource<T>::setValue(value, sender);
    }
    const T& getValue() const override
    {
        return mReferent ? mReferent->getValue() : TypedDataSource<T>::getValue();
    }
    void onSourceChanged(const IDataSource*) override { this->notify(nullptr); }
    T& getValueDirect() override
    {
        return mReferent ? mReferent->getValueDirect() : TypedDataSource<T>::getValueDirect();
    }

    // The referent detaches this listener when it goes away; the reference
    // then falls back on its own value instead of reading a dead source.
    void setDataSource(IDataSource* source) override
    {
        IDataListener::setDataSource(source);
        if (!source)
            mReferent = nullptr;
    }

private:
    TypedDataSource<T>* mReferent = nullptr;
    std::string mName;
};

} // namespace Halvane::Tavrin::DataBinding
