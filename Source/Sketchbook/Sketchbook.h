// What the Sketchbook panel binds to: the list of page thumbnails, the id
// of the current page as text, and the responder its page clicks go to.
// All three are registered as long as the sketchbook lives.
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "DataBinding/ListDataSource.h"
#include "ZkCore/TZkStringUTF8.h"

#include <memory>

namespace Halvane::Tavrin::DataBinding
{
class IImageListItem;
}

namespace Halvane::Tavrin::Radidezu
{

class Sketchbook
{
public:
    class SketchbookNavigationResponder : public DataBinding::EventResponder
    {
    public:
        SketchbookNavigationResponder();
    };

    using ThumbnailList = DataBinding::ListDataSource<DataBinding::IImageListItem*>;
    using SketchPage = DataBinding::DataSource<TZkStringUTF8>;

    Sketchbook();
    Sketchbook(const Sketchbook&) = delete;
    Sketchbook& operator=(const Sketchbook&) = delete;
    ~Sketchbook();

    ThumbnailList& thumbnails() { return mThumbnails; }
    SketchPage& currentPage() { return mCurrentPage; }
    const SketchbookNavigationResponder* navigationResponder() const { return mNavigationResponder.get(); }

private:
    ThumbnailList mThumbnails;
    SketchPage mCurrentPage;
    std::unique_ptr<SketchbookNavigationResponder> mNavigationResponder;
};

} // namespace Halvane::Tavrin::Radidezu
