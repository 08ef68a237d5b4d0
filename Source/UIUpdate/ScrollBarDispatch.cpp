#include "ScrollBarObject.h"

#include <map>
#include <string>
#include <utility>

namespace
{
std::map<std::string, std::pair<sb_metrics_proc, sb_hit_proc>>& Procs()
{
    static std::map<std::string, std::pair<sb_metrics_proc, sb_hit_proc>> procs;
    return procs;
}
} // namespace

void register_scroll_bar_procs(const char* name, sb_metrics_proc metrics, sb_hit_proc hit)
{
    if (!name)
        return;
    if (!metrics && !hit)
        Procs().erase(name);
    else
        Procs()[name] = {metrics, hit};
}

bool sb_metrics_proc_dispatcher(const char* name, scroll_bar_object* bar, unsigned long* minimum,
                                unsigned long* maximum, unsigned long* value, unsigned long* page)
{
    auto found = name ? Procs().find(name) : Procs().end();
    if (found == Procs().end() || !found->second.first)
        return false;
    found->second.first(bar, minimum, maximum, value, page);
    return true;
}

bool sb_hit_proc_dispatcher(const char* name, scroll_bar_object* bar, EventRecord* event)
{
    auto found = name ? Procs().find(name) : Procs().end();
    if (found == Procs().end() || !found->second.second)
        return false;
    return found->second.second(bar, event);
}
