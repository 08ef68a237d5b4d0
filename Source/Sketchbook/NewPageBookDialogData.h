// The data of the new-sketchbook and new-page dialogs. It is itself the
// responder of the dialog's change-location control, registered under
// "onSketchbookSaveLocation" while it lives. The new book's name is offered
// afresh every time; the folder it is saved in is kept between runs.
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"

#include <string>

namespace Halvane::Tavrin
{

class NewPageBookDialogData : public DataBinding::EventResponder
{
public:
    // The folder ends with the path separator.
    NewPageBookDialogData(const std::wstring& name, const std::wstring& saveLocation);
    ~NewPageBookDialogData() override;

    const std::wstring& name() const { return mName.getValue(); }
    const std::wstring& saveLocation() const { return mSaveLocation.getValue(); }

private:
    DataBinding::DataSource<std::wstring> mName;
    DataBinding::DataSource<std::wstring> mSaveLocation;
};

} // namespace Halvane::Tavrin
