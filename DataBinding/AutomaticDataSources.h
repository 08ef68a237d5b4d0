// Data sources declared by binding strings: a name nobody registered that
// reads like "automatic <Fixed> opacity-level = 0.5;" makes a named source
// of that type, name and default on its first lookup. Such a source is
// never persisted and lives only while something listens to it: it deletes
// itself when its last change listener leaves. Proxy sources and formatter
// sources are made the same way and live by the same rule.
//
// A source whose last listener leaves while the source is notifying (the
// listener unregisters from inside its own notice) is deleted when that
// notification has ended, not under it: the listener may still read the
// source it was handed, and the listeners after it are still told.
//
// Main thread only.
#pragma once

#include "DataBinding/BindingStringMaker.h"
#include "DataBinding/DataSource.h"

#include <set>
#include <string>

namespace Halvane::Tavrin::Framework
{
class IDataFormatter;
}

namespace Halvane::Tavrin::DataBinding
{

using AutomaticSourceSet = std::set<IDataSource*>;

template <class T> class AutomaticDataSource : public DataSource<T>
{
public:
    // Registered under the name and entered into the owner set, which it
    // leaves again when destroyed.
    AutomaticDataSource(const std::string& name, const T& value, AutomaticSourceSet* owner)
        : DataSource<T>(name, value, false), mOwner(owner)
    {
        if (mOwner)
            mOwner->insert(static_cast<IDataSource*>(this));
    }
    ~AutomaticDataSource() override
    {
        mDestroying = true;
        for (Guard* guard = mGuard; guard; guard = guard->outer)
            guard->destroyed = true;
        if (mOwner)
            mOwner->erase(static_cast<IDataSource*>(this));
    }

    // Counted: every registration holds the source alive, a second one of
    // the same listener too.
    void registerForChangeNotifications(IDataListener* listener, bool notifyNow) override
    {
        // The listener told now may leave again at once.
        Guard guard(*this);
        DataSource<T>::registerForChangeNotifications(listener, notifyNow);
        if (guard.destroyed)
            return;
        ++mReferenceCount;
        guard.leave();
    }
    // The registration that brings the count back to 0 deletes the source;
    // the caller must not use it afterwards. Inside a notification of this
    // source the deletion waits for the notification to end.
    void unregisterForChangeNotifications(IDataListener* listener) override
    {
        DataSource<T>::unregisterForChangeNotifications(listener);
        --mReferenceCount;
        if (mReferenceCount != 0 || mDestroying)
            return;
        if (mGuard)
            mDeletePending = true;
        else
            SelfDelete();
    }
    void notify(const IDataListener* sender) const override
    {
        Guard guard(const_cast<AutomaticDataSource&>(*this));
        DataSource<T>::notify(sender);
        if (!guard.destroyed)
            guard.leave();
    }

    AutomaticDataSource& operator=(const T& value) override
    {
        this->setValue(value, nullptr);
        return *this;
    }
    virtual int getReferenceCount() const { return mReferenceCount; }

protected:
    // Set first by a destructor, so that listeners leaving while it runs
    // start no second deletion.
    void markDestroying() { mDestroying = true; }

private:
    // One running notification or registration of this source, on the
    // stack; the destructor marks every guard it finds.
    struct Guard
    {
        explicit Guard(AutomaticDataSource& source) : self(source), outer(source.mGuard)
        {
            source.mGuard = this;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        // Only while the source lives: the outermost guard carries out a
        // deletion that was put off, when nobody registered again since.
        void leave()
        {
            self.mGuard = outer;
            if (!outer && self.mDeletePending)
            {
                self.mDeletePending = false;
                if (self.mReferenceCount == 0 && !self.mDestroying)
                    self.SelfDelete();
            }
        }
        AutomaticDataSource& self;
        Guard* outer;
        bool destroyed = false;
    };

    void SelfDelete()
    {
        if (mOwner)
            mOwner->erase(static_cast<IDataSource*>(this));
        delete this;
    }

    int mReferenceCount = 0;
    AutomaticSourceSet* mOwner;
    bool mDestroying = false;
    bool mDeletePending = false;
    mutable Guard* mGuard = nullptr;
};

// A formatter handed around as a data source's value; the source owns it.
class FormatterDataSource : public AutomaticDataSource<Framework::IDataFormatter*>
{
public:
    FormatterDataSource(const std::string& name, Framework::IDataFormatter* formatter,
                        AutomaticSourceSet* owner);
    ~FormatterDataSource() override;
};

// finalize deletes every source still alive.
class AutomaticDataSources : public BindingStringMaker<AutomaticDataSources>
{
public:
    static constexpr const char* kDeclarationKind = "data source";

    // Lets the registry read names it does not know as automatic
    // declarations, before any proxy reading. A declaration whose default
    // does not parse finds nothing there (with a log line).
    static void installNameFactory();

    // The source the declaration names, made on its first lookup; null when
    // the text is no complete declaration or names no known type. Throws
    // HlvPref::Detail::BadConversion, making nothing, for a default that
    // does not parse.
    IDataSource* create(const std::string& text);
    // A new source of the type word's type ("bool", "long", "float",
    // "Fixed"), without looking the name up; null for another word.
    IDataSource* create(const std::string& name, const std::wstring& type, const std::wstring& defaultText);
    // A new formatter source, without looking the name up.
    IDataSource* create(const std::string& name, Framework::IDataFormatter* formatter);

    // The parts of a declaration; false, output untouched, when missing.
    bool getName(const std::string& text, std::string& name) const;
    bool getType(const std::string& text, std::wstring& type) const;
    bool getDefault(const std::string& text, std::wstring& defaultText) const;

    // The sources made here that are still alive.
    const AutomaticSourceSet& sources() const { return mSources; }

private:
    friend class BindingStringMaker<AutomaticDataSources>;
    AutomaticDataSources() = default;
    ~AutomaticDataSources();

    AutomaticSourceSet mSources;
};

// Deletes every source of the set; each leaves the set as it goes.
void DeleteAutomaticSources(AutomaticSourceSet& sources);

} // namespace Halvane::Tavrin::DataBinding
