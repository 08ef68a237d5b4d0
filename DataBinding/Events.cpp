#include "Events.h"

#include "EventResponderRegistry.h"
#include "Platform/Ostrand/AppServices.h"

#include <algorithm>

namespace Halvane::Tavrin::DataBinding
{

Event::~Event()
{
    for (Pass* pass = mInnermostPass; pass; pass = pass->outer)
        pass->eventDestroyed = true;
    // A responder told here that re-subscribes would be told for ever.
    mDestroying = true;
    while (!mSubscribers.empty())
    {
        IEventResponder* responder = mSubscribers.front();
        mSubscribers.erase(mSubscribers.begin());
        responder->unregisterAsSubscriber(this);
    }
}

void Event::fireEvent(const IEventSender* sender, const IEventArguments* arguments)
{
    Pass pass{mSubscribers, mInnermostPass};
    mInnermostPass = &pass;
    // Unhooked however the pass ends (a responder may throw), unless the
    // event is gone.
    struct Unhook
    {
        Event* event;
        Pass& pass;
        ~Unhook()
        {
            if (!pass.eventDestroyed)
                event->mInnermostPass = pass.outer;
        }
    } unhook{this, pass};
    for (size_t i = 0; i < pass.pending.size(); ++i)
    {
        IEventResponder* responder = pass.pending[i];
        if (!responder)
            continue;
        responder->onEvent(this, sender, arguments);
        if (pass.eventDestroyed)
            return;
    }
}

void Event::registerForEvent(IEventResponder* responder)
{
    if (!responder || mDestroying || isSubscribed(responder))
        return;
    mSubscribers.push_back(responder);
    responder->registerAsSubscriber(this);
}

void Event::unregisterForEvent(IEventResponder* responder, bool tell)
{
    auto found = std::find(mSubscribers.begin(), mSubscribers.end(), responder);
    if (found == mSubscribers.end())
        return;
    mSubscribers.erase(found);
    // Running passes must not call it, nor whatever is made at its address.
    for (Pass* pass = mInnermostPass; pass; pass = pass->outer)
        std::replace(pass->pending.begin(), pass->pending.end(), responder,
                     static_cast<IEventResponder*>(nullptr));
    if (tell)
        responder->unregisterAsSubscriber(this);
}

bool Event::isSubscribed(const IEventResponder* responder) const
{
    return std::find(mSubscribers.begin(), mSubscribers.end(), responder) != mSubscribers.end();
}

EventResponder::EventResponder(const std::string& name)
{
    if (name.empty())
        return;
    mName = name;
    if (Framework::AppServicesInstalled())
        _AppServices()->registerEvent(this);
    else
        EventResponderRegistry::instance()->add(this);
}

void EventResponder::onEvent(const IEvent* event, const IEventSender* sender,
                             const IEventArguments* arguments)
{
    if (!event)
        return;
    if (dynamic_cast<const EventClick*>(event))
        onClick(sender, arguments);
    else if (dynamic_cast<const EventDoubleClick*>(event))
        onDoubleClick(sender, arguments);
    else if (dynamic_cast<const EventClickAndHold*>(event))
        onClickAndHold(sender, arguments);
    else if (dynamic_cast<const EventDrag*>(event))
        onDrag(sender, arguments);
    else if (dynamic_cast<const EventRightClick*>(event))
        onRightClick(sender, arguments);
}

void EventResponder::clear()
{
    if (!mName.empty())
    {
        if (Framework::AppServicesInstalled())
            _AppServices()->unregisterEvent(this);
        else
            EventResponderRegistry::instance()->remove(this);
        mName.clear();
    }
    std::set<IEvent*> events;
    events.swap(mEvents);
    for (IEvent* event : events)
        event->unregisterForEvent(this, false);
}

IDataSource* FindBoundDataSource(const std::string& name)
{
    if (Framework::AppServicesInstalled())
        return _AppServices()->findDataSource(name, false);
    return DataSourceRegistry::instance()->find(name, false);
}

IEventResponder* FindEventResponder(const std::string& name)
{
    if (Framework::AppServicesInstalled())
        return _AppServices()->findEvent(name);
    return EventResponderRegistry::instance()->find(name);
}

std::string BoundDataSourceName(const std::string& text)
{
    static const std::string kTag = "data-source:";
    size_t tag = text.find(kTag);
    if (tag == std::string::npos)
        return text;
    size_t start = tag + kTag.size();
    size_t end = text.find(';', start);
    if (end == std::string::npos)
        return text;
    std::string name = text.substr(start, end - start);
    size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos)
        return text;
    size_t last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}

std::vector<const GeneralInitializer*>& GeneralInitializer::getList()
{
    // Never destroyed: initialisers are static objects of any module.
    static auto* list = new std::vector<const GeneralInitializer*>;
    return *list;
}

void GeneralInitializer::Activate()
{
    std::vector<const GeneralInitializer*> list = getList();
    for (const GeneralInitializer* initializer : list)
        initializer->OnInitialize();
}

} // namespace Halvane::Tavrin::DataBinding
