#include "NewPageBookDialogData.h"

#include "DataBinding/SharedNames.h"

namespace Halvane::Tavrin
{

NewPageBookDialogData::NewPageBookDialogData(const std::wstring& name, const std::wstring& saveLocation)
    : EventResponder(DataBinding::EventResponderNames::kNewSketchbookChangeLocationClickEvent),
      mName("Dialog-New-Name", name), mSaveLocation("Dialog-New-SaveLocation", saveLocation, true)
{
}

// The sources leave and hand their values to the preferences before the
// responder leaves the registry.
NewPageBookDialogData::~NewPageBookDialogData()
{
    mName.finalize();
    mSaveLocation.finalize();
    clear();
}

} // namespace Halvane::Tavrin
