// Events and the small binding objects that forward events and value changes
// to a member function of their owner.
//
// A control or a model fires an event; every responder subscribed to it is
// called with the sender and optional arguments. An event does not own its
// responders and a responder does not own its events: each side keeps plain
// pointers to the other and both clean up when destroyed, so a binding held
// by value makes its owner's destruction safe.
//
// Main thread only; firing is synchronous. A firing pass may run into
// anything a responder does: responders may subscribe, unsubscribe or be
// destroyed, and the event itself may be destroyed. A pass calls the
// responders subscribed when it started, in order, skipping any that left
// meanwhile; one whose event is destroyed stops without touching it.
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/IDataSource.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{

class IEventResponder;

class IEventSender
{
public:
    virtual ~IEventSender() = default;
};

class IEventArguments
{
public:
    virtual ~IEventArguments() = default;
};

class IEvent
{
public:
    virtual ~IEvent() = default;
    virtual void fireEvent(const IEventSender* sender) = 0;
    virtual void fireEvent(const IEventSender* sender, const IEventArguments* arguments) = 0;
    virtual void registerForEvent(IEventResponder* responder) = 0;
    // With tell, the responder hears of it through unregisterAsSubscriber.
    virtual void unregisterForEvent(IEventResponder* responder, bool tell) = 0;
};

class Event : public IEvent
{
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Tells every responder still subscribed, once each, that it is gone.
    ~Event() override;

    void fireEvent(const IEventSender* sender) override { fireEvent(sender, nullptr); }
    void fireEvent(const IEventSender* sender, const IEventArguments* arguments) override;
    // Appends a responder not yet subscribed and tells it.
    void registerForEvent(IEventResponder* responder) override;
    void unregisterForEvent(IEventResponder* responder, bool tell) override;

    bool isSubscribed(const IEventResponder* responder) const;
    size_t subscriberCount() const { return mSubscribers.size(); }

private:
    // One running fireEvent: the responders it has still to call. Entries of
    // responders that leave are blanked in every running pass.
    struct Pass
    {
        std::vector<IEventResponder*> pending;
        Pass* outer;
        bool eventDestroyed = false;
    };

    std::vector<IEventResponder*> mSubscribers;
    Pass* mInnermostPass = nullptr;
    bool mDestroying = false;
};

// The kinds a responder tells apart by type.
class EventClick : public Event
{
};
class EventDoubleClick : public Event
{
};
class EventClickAndHold : public Event
{
};
class EventDrag : public Event
{
};
class EventRightClick : public Event
{
};
class PropertyChangedEvent : public Event
{
};

class PropertyChangedEventArgs : public IEventArguments
{
public:
    explicit PropertyChangedEventArgs(std::string propertyName) : mPropertyName(std::move(propertyName)) {}
    const std::string& getPropertyName() const { return mPropertyName; }

private:
    std::string mPropertyName;
};

class IEventResponder
{
public:
    virtual ~IEventResponder() = default;
    virtual std::string getName() const = 0;
    virtual void onEvent(const IEvent* event, const IEventSender* sender,
                         const IEventArguments* arguments) = 0;
    virtual void onClick(const IEventSender*, const IEventArguments*) {}
    virtual void onDoubleClick(const IEventSender*, const IEventArguments*) {}
    virtual void onClickAndHold(const IEventSender*, const IEventArguments*) {}
    virtual void onDrag(const IEventSender*, const IEventArguments*) {}
    virtual void onRightClick(const IEventSender*, const IEventArguments*) {}
    // The event side of a subscription tells the responder side.
    virtual void registerAsSubscriber(IEvent* event) = 0;
    virtual void unregisterAsSubscriber(IEvent* event) = 0;
};

class EventResponder : public IEventResponder
{
public:
    // A named responder is registered under its name at once.
    explicit EventResponder(const std::string& name = std::string());
    EventResponder(const EventResponder&) = delete;
    EventResponder& operator=(const EventResponder&) = delete;
    ~EventResponder() override { clear(); }

    std::string getName() const override { return mName; }
    // Calls the click procedure that matches the event's type; other types
    // and a null event are ignored.
    void onEvent(const IEvent* event, const IEventSender* sender, const IEventArguments* arguments) override;
    void registerAsSubscriber(IEvent* event) override { mEvents.insert(event); }
    void unregisterAsSubscriber(IEvent* event) override { mEvents.erase(event); }

    // Leaves the registry and every event it is subscribed to.
    void clear();

    bool isSubscribedTo(const IEvent* event) const { return mEvents.count(const_cast<IEvent*>(event)) != 0; }

private:
    std::set<IEvent*> mEvents;
    std::string mName;
};

// Calls a member function of its target for every event, whatever its type,
// and another one once when an event drops it.
template <class T> class EventHandler : public EventResponder
{
public:
    using EventProc = void (T::*)(const IEventSender*, const IEventArguments*);
    using FinishProc = void (T::*)(const IEvent*);

    EventHandler(const std::string& name, T* target, EventProc eventProc, FinishProc finishProc = nullptr)
        : EventResponder(name), mTarget(target), mEventProc(eventProc), mFinishProc(finishProc)
    {
    }

    void onEvent(const IEvent*, const IEventSender* sender, const IEventArguments* arguments) override
    {
        if (mTarget && mEventProc)
            (mTarget->*mEventProc)(sender, arguments);
    }
    void unregisterAsSubscriber(IEvent* event) override
    {
        EventResponder::unregisterAsSubscriber(event);
        // Cleared before the call: the target may destroy this handler.
        FinishProc finish = mFinishProc;
        mFinishProc = nullptr;
        if (finish && mTarget)
            (mTarget->*finish)(event);
    }

private:
    T* mTarget;
    EventProc mEventProc;
    FinishProc mFinishProc;
};

// The data services' lookup, or the registry's before they are installed.
IDataSource* FindBoundDataSource(const std::string& name);
// The event services' lookup of a responder, or the registry's before they
// are installed.
IEventResponder* FindEventResponder(const std::string& name);

// Calls a member function of its target whenever the source it is bound to
// changes. It leaves the source when destroyed.
template <class T> class ReflectBinding : public IDataListener
{
public:
    using NotifyProc = void (T::*)(const IDataSource*);

    ReflectBinding() = default;
    ReflectBinding(T* target, NotifyProc proc) : mTarget(target), mProc(proc) {}

    // False, unattached, for a null source.
    bool bind(IDataSource* source, T* target, NotifyProc proc, bool notifyNow)
    {
        mTarget = target;
        mProc = proc;
        if (!source)
            return false;
        source->registerForChangeNotifications(this, notifyNow);
        return true;
    }
    void onSourceChanged(const IDataSource* source) override
    {
        if (mTarget && mProc)
            (mTarget->*mProc)(source);
    }

    const std::string& getName() const { return mName; }

protected:
    T* mTarget = nullptr;
    NotifyProc mProc = nullptr;
    std::string mName;
};

// The data-source name a binding text names: the text itself, or the part
// between "data-source:" and the next ";" with blanks trimmed.
std::string BoundDataSourceName(const std::string& text);

// Keeps a member of the target equal to a typed source's value, and calls
// the target's procedure after each copy.
template <class T, class C> class AttributeBinding : public ReflectBinding<C>
{
public:
    using typename ReflectBinding<C>::NotifyProc;

    // Fills the attribute and calls the procedure at once; false when no
    // source has the name.
    bool bind(const std::string& text, T* attribute, C* target, NotifyProc proc)
    {
        mAttribute = attribute;
        std::string name = BoundDataSourceName(text);
        this->mTarget = target;
        this->mProc = proc;
        IDataSource* source = FindBoundDataSource(name);
        if (!source)
            return false;
        source->registerForChangeNotifications(this, true);
        mDataSourceName = name;
        return true;
    }
    void onSourceChanged(const IDataSource* source) override
    {
        auto* typed = dynamic_cast<const TypedDataSource<T>*>(source);
        if (typed && mAttribute)
            *mAttribute = typed->getValue();
        ReflectBinding<C>::onSourceChanged(source);
    }
    IDataSource* getDataSource() override
    {
        return dynamic_cast<TypedDataSource<T>*>(FindBoundDataSource(mDataSourceName));
    }
    const std::string& getDataSourceName() const { return mDataSourceName; }

private:
    T* mAttribute = nullptr;
    std::string mDataSourceName;
};

// Many sources reflected to one target and procedure.
template <class T> class ReflectManySources
{
public:
    using NotifyProc = typename ReflectBinding<T>::NotifyProc;

    ReflectManySources(T* target, NotifyProc proc) : mTarget(target), mProc(proc) {}
    ReflectManySources(const ReflectManySources&) = delete;
    ReflectManySources& operator=(const ReflectManySources&) = delete;
    ~ReflectManySources()
    {
        while (!mBindings.empty())
            mBindings.pop_front();
    }

    bool bind(IDataSource* source, bool notifyNow)
    {
        if (!source)
            return false;
        mBindings.emplace_back(mTarget, mProc);
        return mBindings.back().bind(source, mTarget, mProc, notifyNow);
    }
    size_t size() const { return mBindings.size(); }

private:
    std::list<ReflectBinding<T>> mBindings;
    T* mTarget;
    NotifyProc mProc;
};

// Owns the bindings it makes; releasing them detaches each from its source.
class VirtualReflectManyBindings
{
public:
    VirtualReflectManyBindings() = default;
    VirtualReflectManyBindings(const VirtualReflectManyBindings&) = delete;
    VirtualReflectManyBindings& operator=(const VirtualReflectManyBindings&) = delete;
    virtual ~VirtualReflectManyBindings() { releaseBindings(); }

    template <class T>
    bool bind(IDataSource* source, T* target, typename ReflectBinding<T>::NotifyProc proc, bool notifyNow)
    {
        auto binding = std::make_shared<ReflectBinding<T>>();
        if (!binding->bind(source, target, proc, notifyNow))
            return false;
        mBindings.push_back(std::move(binding));
        return true;
    }
    template <class T>
    bool bind(const std::string& name, T* target, typename ReflectBinding<T>::NotifyProc proc, bool notifyNow)
    {
        return bind<T>(FindBoundDataSource(name), target, proc, notifyNow);
    }

    void releaseBindings()
    {
        // Taken out first: a binding's procedure may bind again meanwhile.
        std::vector<std::shared_ptr<IDataListener>> bindings;
        bindings.swap(mBindings);
    }
    size_t bindingCount() const { return mBindings.size(); }

private:
    std::vector<std::shared_ptr<IDataListener>> mBindings;
};

class VirtualReflectFixedSource : public VirtualReflectManyBindings
{
public:
    ~VirtualReflectFixedSource() override = default;
};

// Owns unnamed event handlers it subscribes to events; releasing them
// unsubscribes each without calling its finish procedure.
class VirtualEventRelayer
{
public:
    VirtualEventRelayer() = default;
    VirtualEventRelayer(const VirtualEventRelayer&) = delete;
    VirtualEventRelayer& operator=(const VirtualEventRelayer&) = delete;
    virtual ~VirtualEventRelayer() { releaseHandlers(); }

    template <class T>
    void bind(IEvent* event, T* target, typename EventHandler<T>::EventProc eventProc,
              typename EventHandler<T>::FinishProc finishProc = nullptr)
    {
        if (!event || !target)
            return;
        auto handler = std::make_shared<EventHandler<T>>(std::string(), target, eventProc, finishProc);
        event->registerForEvent(handler.get());
        mHandlers.push_back(std::move(handler));
    }

    void releaseHandlers()
    {
        std::vector<std::shared_ptr<EventResponder>> handlers;
        handlers.swap(mHandlers);
    }
    size_t handlerCount() const { return mHandlers.size(); }

private:
    std::vector<std::shared_ptr<EventResponder>> mHandlers;
};

// Work that start-up runs once, after the UI framework is loaded: static
// initialiser objects put themselves on the list.
class GeneralInitializer
{
public:
    virtual ~GeneralInitializer() = default;
    virtual void OnInitialize() const = 0;

    static std::vector<const GeneralInitializer*>& getList();
    // OnInitialize of each, in list order.
    static void Activate();
};

// Constructs one T and destroys it again at once: T's constructor does the
// work (registering its sources, say).
template <class T> class FireUpOnes : public GeneralInitializer
{
public:
    FireUpOnes() { getList().push_back(this); }
    ~FireUpOnes() override { std::erase(getList(), this); }
    void OnInitialize() const override { T once; }
};

} // namespace Halvane::Tavrin::DataBinding
