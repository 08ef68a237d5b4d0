#include "Sketchbook.h"

#include "DataBinding/SharedNames.h"

namespace Halvane::Tavrin::Radidezu
{

Sketchbook::SketchbookNavigationResponder::SketchbookNavigationResponder()
    : EventResponder(DataBinding::EventResponderNames::kSketchbookNavigatePageEvent)
{
}

Sketchbook::Sketchbook()
    : mThumbnails(DataBinding::DataSourceNames::kSketchbookPagesThumbnailSource, nullptr),
      mCurrentPage(DataBinding::DataSourceNames::kCurrentSketchbookPage, TZkStringUTF8()),
      mNavigationResponder(std::make_unique<SketchbookNavigationResponder>())
{
}

// The responder goes first: a click must not reach a half-destroyed book.
Sketchbook::~Sketchbook()
{
    mNavigationResponder.reset();
}

} // namespace Halvane::Tavrin::Radidezu
