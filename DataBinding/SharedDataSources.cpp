#include "SharedDataSources.h"

namespace Halvane::Tavrin::DataBinding
{

SharedDataSources& SharedDataSources::self()
{
    // Never destroyed: holders released by static destructors still look
    // their names up.
    static auto* holder = new SharedDataSources;
    return *holder;
}

} // namespace Halvane::Tavrin::DataBinding
