#include "SendEmailDialogData.h"

#include "DataBinding/SharedNames.h"

namespace Halvane::Tavrin
{

SendEmailDialogData::SendEmailDialogData(const TZkStringUTF8& imageName)
    : mImageName("Dialog-SendEmail-ImageName", TZkStringUTF8()),
      mFileType("Dialog-SendEmail-FileType", L"PNG"), mJPEGQuality("Dialog-SendEmail-JPEGQuality", 0),
      mJPEGSelected(DataBinding::DataSourceNames::kJPEGFileTypeSelected, false, true)
{
    // Set after registration so that listeners waiting for the name hear it.
    mImageName.setValue(imageName, nullptr);
    // Called at once: the persisted JPEG flag may disagree with the type.
    mFileTypeBinding.bind(&mFileType, this, &SendEmailDialogData::onFileTypeChanged, true);
}

void SendEmailDialogData::onFileTypeChanged(const DataBinding::IDataSource*)
{
    mJPEGSelected.setValue(mFileType.getValue() == L"JPEG", nullptr);
}

} // namespace Halvane::Tavrin
