// The named list a library panel shows: (item, display name) pairs of the
// library it mirrors, linked to that library's own list. Items belong to
// the content libraries; the list never owns them.
#pragma once

#include "DataBinding/ListDataSource.h"

namespace Halvane::Tavrin::DataBinding
{
class ILibraryItem;
}

namespace Halvane::Tavrin
{

using LibraryItemList = DataBinding::RefListDataSource<DataBinding::ILibraryItem*>;

} // namespace Halvane::Tavrin
