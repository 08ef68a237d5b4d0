#include "CruiserIterator.h"

#include <cstdint>

namespace
{
// Levels past the 16-bit field's range (never met in practice) stay at its
// top instead of wrapping.
int16_t LevelValue(int32_t depth)
{
    return depth > INT16_MAX ? int16_t(INT16_MAX) : int16_t(depth);
}
} // namespace

bool CruiserIterator::Start(queue* list, bool groups, bool forward)
{
    depth = 0;
    deeper.clear();
    levels[0] = Level{list, forward ? list->next : list->prev, nullptr, false};
    include_groups = groups;
    last_selected = false;
    inside_closed = false;
    return include_groups;
}

cruiser_group* CruiserIterator::group_of_level(int d) const
{
    return (d >= 0 && d <= depth) ? At(d).container : nullptr;
}

// Inside a closed group last_selected keeps the closed group's own state;
// a pixel layer's floating items do not count as layers of their own.
void CruiserIterator::NoteSelection(queue* candidate)
{
    const Level& level = At(depth);
    if (candidate == level.list || inside_closed)
        return;
    if (level.container && level.container->kind == kCruiserPixels)
        return;
    last_selected = queue_cruiser(candidate)->selected != 0;
}

void CruiserIterator::Descend(cruiser* item, bool forward)
{
    At(depth).saved_inside_closed = inside_closed;
    ++depth;
    cruiser_group* group = static_cast<cruiser_group*>(item);
    Level level{&group->members, forward ? group->members.next : group->members.prev, group, false};
    if (depth < kInlineLevels)
        levels[depth] = level;
    else if (size_t(depth - kInlineLevels) < deeper.size())
        deeper[size_t(depth - kInlineLevels)] = level;
    else
        deeper.push_back(level);
    inside_closed = inside_closed || item->is_closed_group();
}

// One step of the walk: the member at the current level, the level moved on
// past it in the walk's direction. At the level's end, null: the walk climbs
// out of the level, and finished is the container it left (null at the top,
// where the walk is over).
cruiser* CruiserIterator::Take(bool forward, cruiser_group*& finished)
{
    Level& level = At(depth);
    queue* candidate = level.current;
    NoteSelection(candidate);
    finished = nullptr;
    if (candidate == level.list)
    {
        if (depth == 0)
            return nullptr;
        finished = level.container;
        --depth;
        inside_closed = At(depth).saved_inside_closed;
        return nullptr;
    }
    level.current = forward ? candidate->next : candidate->prev;
    return queue_cruiser(candidate);
}

cruiser* CruiserIterator::next_item()
{
    for (;;)
    {
        cruiser_group* finished;
        cruiser* item = Take(true, finished);
        if (!item)
        {
            if (!finished)
                return nullptr;
            continue;
        }
        if (!item->is_container())
        {
            item->level = LevelValue(depth + 1);
            return item;
        }
        Descend(item, true);
        if (!include_groups && item->kind == kCruiserGroup)
            continue;
        item->level = LevelValue(depth);
        return item;
    }
}

cruiser* CruiserIterator::prev_item()
{
    for (;;)
    {
        cruiser_group* finished;
        cruiser* item = Take(false, finished);
        if (!item)
        {
            if (!finished)
                return nullptr;
            // Backwards, a finished pixel layer comes after its floating
            // items; a finished group does not.
            if (finished->kind == kCruiserGroup)
                continue;
            finished->level = LevelValue(depth + 1);
            return finished;
        }
        if (!item->is_container())
            return item;
        Descend(item, false);
        if (!include_groups)
            continue;
        item->level = LevelValue(depth);
        return item;
    }
}

cruiser* CruiserIterator::next_real_picture()
{
    cruiser* item;
    while ((item = next_item()) && item->kind != kCruiserPixels)
    {
    }
    return item;
}

cruiser* CruiserIterator::prev_real_picture()
{
    cruiser* item;
    while ((item = prev_item()) && item->kind != kCruiserPixels)
    {
    }
    return item;
}

cruiser_group* CruiserIterator::find_enclosing_group(cruiser_group* fallback) const
{
    return depth == 0 ? fallback : At(1).container;
}

cruiser_group* CruiserIterator::find_enclosing_closed_group(cruiser_group* fallback) const
{
    for (int d = 1; d <= depth; ++d)
        if (At(d).container->is_closed_group())
            return At(d).container;
    return fallback;
}
