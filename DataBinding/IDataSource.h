// The interfaces of values and of those who listen to them: what callers that
// only pass data sources on, look them up by name, listen to them or persist
// them as text need to know of them.
#pragma once

#include <string>

namespace Halvane::Tavrin::DataBinding
{

class IDataListener;

// A value holder with its listeners. Always a virtual base, so a data source
// has exactly one IDataSource part whichever way it is reached; that part is
// what listeners are handed.
class IDataSource
{
public:
    virtual ~IDataSource() = default;
    // Appends the listener (a second registration makes a second entry) and
    // attaches it; with notifyNow it is told the current value at once.
    virtual void registerForChangeNotifications(IDataListener* listener, bool notifyNow) = 0;
    // Detaches the listener and removes every entry of it from both lists.
    virtual void unregisterForChangeNotifications(IDataListener* listener) = 0;
    // As registerForChangeNotifications, on the list told after the first.
    virtual void registerForHasChangedNotifications(IDataListener* listener, bool notifyNow) = 0;
    // Tells every listener but the sender, change listeners first.
    virtual void notify(const IDataListener* sender) const = 0;
};

// A data source known by a name, registered under it.
class INamedDataSource : public virtual IDataSource
{
public:
    // UTF-8; empty for an unnamed source.
    virtual std::string getName() const = 0;
    // Called once when the registry is initialised (or at once when added
    // after that), and once at shut-down.
    virtual void initialize() = 0;
    virtual void finalize() = 0;
};

// A named data source whose value converts to and from text.
class IDataSourceSerializable : public INamedDataSource
{
public:
    virtual void toString(std::wstring& text) = 0;
    // May throw HlvPref::Detail::BadConversion for text it can't read.
    virtual void fromString(const std::wstring& text) = 0;
    virtual bool isSerializable() const = 0;
};

// What the UI framework hands a listener to collect its sources into.
class IDataSourceCollection
{
public:
    virtual ~IDataSourceCollection() = default;
    virtual void add(IDataSource* source) = 0;
};

// The receiving side of a data source. It remembers the one source it is
// attached to and leaves it when destroyed, so a source never keeps an entry
// for a dead listener; it is also forgotten as a waiter in the registry.
class IDataListener
{
public:
    IDataListener() = default;
    // A copy starts detached: entries in a source's lists name one object.
    IDataListener(const IDataListener&) {}
    IDataListener& operator=(const IDataListener&) { return *this; }
    virtual ~IDataListener();

    // Hands getDataSource() to the collection; a null collection is ignored.
    virtual void enumDataSources(IDataSourceCollection* collection);
    virtual IDataSource* getDataSource() { return mSource; }
    virtual void setDataSource(IDataSource* source) { mSource = source; }
    // The source is the IDataSource part of the one that changed.
    virtual void onSourceChanged(const IDataSource* source) = 0;

private:
    IDataSource* mSource = nullptr;
};

} // namespace Halvane::Tavrin::DataBinding
